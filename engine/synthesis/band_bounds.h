// Lower bounds of the band distance for many records at once, from the coded search index
// (search_index.h) and per-source lookup tables. Only the standard layout is bounded
// (bandCount 564, band shift 0).
//
// The bound of candidate T for source B is a sum of terms over disjoint parts of bands
// 1 … 562 of the first half, each term at most that part's cost divided by the table scale s:
//
// * Bands j = 1 … 62: the index holds the code of every band 0 … 63, naming an interval
//   I(c) that contains the value. As d(B, I) <= |B − T| for T in I, and the cost is the least
//   of |B − T(j)| and 25|B − T(j±1)|, the term min(e(d(B, I(c_j))), e(25 d(B, I(c_j−1))),
//   e(25 d(B, I(c_j+1)))) with e(x) = min(255, ⌊x / s⌋) is at most ⌊cost_j / s⌋.
// * Groups of sixteen bands from 63 on (the last holds 559 … 562): every band's cost is at
//   least the distance from B to the nearest of T(j−1), T(j), T(j+1), so at least
//   max(0, B − hi3, lo3 − B) with lo3, hi3 the least and largest of the three. Summed over
//   the group, the cost is at least max(0, ΣB − Σhi3, Σlo3 − ΣB). The index holds a code
//   whose interval starts at or below Σlo3 and one whose interval ends at or above Σhi3; the
//   term e(ΣB − end) + e(start − ΣB) (each part taken as 0 when negative, and never both
//   positive) is therefore at most ⌊group cost / s⌋.
//
// A kernel with only 16-entry lookups (AVX2) reads 32-entry coarse tables instead: code c >> 2
// covers the four intervals of codes c & ~3 … c | 3, and its entry is the least of theirs.
// The term of a union of intervals is the least of their terms (band terms grow with the
// distance to the interval; a group term takes the outermost end or start), so the coarse
// bound is still a lower bound, only a weaker one.
//
// Terms are added in pairs with 8-bit saturation, and pairs into a 16-bit saturating sum;
// saturating only lowers a sum. So s times the bound never exceeds A0, the first half's cost,
// and never the distance max(A0, A1). Only the first half is bounded: its frame lies 512
// samples from the second's, so a bound of both halves rules out few more candidates, at twice
// the work.
#pragma once

#include <cstdint>

#include "engine/core/spectrum_record.h"
#include "engine/dsp/simd_level.h"

namespace mb {

constexpr int32_t kCodeLevels = 128;
constexpr int32_t kCodedBands = 64;     // bands 0 … 63 of each half
constexpr int32_t kLastBandTerm = 62;   // band terms j = 1 … 62
constexpr int32_t kFirstGroupBand = 63;
constexpr int32_t kGroupBands = 16;
constexpr int32_t kGroups = 32;         // 63 … 558 in sixteens, then 559 … 562
constexpr int32_t kLastGroupBand = kBandsPerFrame - 2;  // 562
// Rows of the index per record (its first half): the band codes, then per group the code of
// Σhi3 and of Σlo3.
constexpr int32_t kIndexRows = kCodedBands + 2 * kGroups;
constexpr int32_t kHighRow = kCodedBands;      // row of group g's Σhi3: kHighRow + 2g
constexpr int32_t kLowRow = kCodedBands + 1;   // row of group g's Σlo3: kLowRow + 2g
// Records per index block: a block holds each row as kBlockRecords consecutive codes.
constexpr int32_t kBlockRecords = 512;

// The intervals of one row: code c covers start[c] … start[c + 1] − 1, the last code
// everything from its start on. start[0] is 0 and the starts never decrease.
struct CodeScale {
  uint32_t start[kCodeLevels];
};

// The code of `value`: the last c with start[c] <= value.
uint8_t MB_CodeOf(const CodeScale& scale, uint32_t value);

// First and last band of group g.
constexpr int32_t MB_GroupFirstBand(int32_t g) { return kFirstGroupBand + kGroupBands * g; }
constexpr int32_t MB_GroupLastBand(int32_t g) {
  return g + 1 < kGroups ? MB_GroupFirstBand(g) + kGroupBands - 1 : kLastGroupBand;
}

// The tables of a source record's first half: entry [t][c] of table t is the term for code c.
constexpr int32_t kBandTables = 3;   // per band term: own code, code below, code above
constexpr int32_t kGroupTables = 2;  // per group: Σhi3 code, Σlo3 code
constexpr int32_t kTables = kLastBandTerm * kBandTables + kGroups * kGroupTables;
// 32 levels: twice the work of 16 (two lookups and a blend) but so much tighter that the search
// measures far fewer candidates; 64 levels cost three times the sweep for no gain.
constexpr int32_t kCoarseShift = 2;
constexpr int32_t kCoarseLevels = kCodeLevels >> kCoarseShift;  // 32
struct BoundTables {
  alignas(64) uint8_t entry[kTables][kCodeLevels];
  alignas(64) uint8_t coarse[kTables][kCoarseLevels];  // only where the kernel reads them
};
// Band j's tables (j = 1 … 62) and group g's.
constexpr int32_t MB_BandTable(int32_t j, int32_t which) { return (j - 1) * kBandTables + which; }
constexpr int32_t MB_GroupTable(int32_t g, int32_t which) {
  return kLastBandTerm * kBandTables + g * kGroupTables + which;
}

// The scale s of weighted source bands `source` (two halves of 600): about a thousandth of
// its larger half's cost against silence, at least 1, so that a bound near the best distance
// takes about a thousand units.
uint32_t MB_BoundScale(const uint16_t* source);

// The tables of a source's first half (`half`: 600 weighted source bands) for scale s,
// against the row scales `scales` (kIndexRows).
void MB_BuildBoundTables(const uint16_t* half, uint32_t scale, const CodeScale* scales,
                         BoundTables& tables);

// The coarse tables from the fine ones.
void MB_CoarsenBoundTables(BoundTables& tables);

// Bounds of the kBlockRecords records of one index block (`block`: kIndexRows rows of
// kBlockRecords codes) for `count` sources (at most kMaxBoundSources): source r's tables are
// tables[r]; its bounds go to bounds[r][0 … 511] (64-byte aligned).
constexpr int32_t kMaxBoundSources = 16;
using BlockBoundsKernel = void (*)(const uint8_t* block, const BoundTables* tables,
                                   int32_t count, uint16_t* const* bounds);

namespace avx2 {
// Reads the coarse tables.
void BlockBounds(const uint8_t* block, const BoundTables* tables, int32_t count,
                 uint16_t* const* bounds);
// The first i in first … end − 1 with bounds[i] < limit, else end.
int32_t NextBoundBelow(const uint16_t* bounds, int32_t first, int32_t end, uint64_t limit);
// The values a record's index rows are coded from (search_index.h), from one half.
void RowValues(const uint16_t* half, uint32_t* values);
}  // namespace avx2
namespace avx512vbmi {
// Reads the fine tables.
void BlockBounds(const uint8_t* block, const BoundTables* tables, int32_t count,
                 uint16_t* const* bounds);
}  // namespace avx512vbmi

// The bound kernels of a level. Without a block kernel the search goes without bounds, and
// none of the others is called.
struct BoundKernels {
  BlockBoundsKernel blockBounds;
  bool coarse;  // whether blockBounds reads the coarse tables
  decltype(&avx2::NextBoundBelow) nextBoundBelow;
  decltype(&avx2::RowValues) rowValues;
};
inline constexpr KernelTable<BoundKernels> kBoundKernels = {{
    {nullptr, false, nullptr, nullptr},
    {avx2::BlockBounds, true, avx2::NextBoundBelow, avx2::RowValues},
    {avx2::BlockBounds, true, avx2::NextBoundBelow, avx2::RowValues},
    {avx512vbmi::BlockBounds, false, avx2::NextBoundBelow, avx2::RowValues},
}};

// The block kernel of the active instruction-set level, else null.
inline BlockBoundsKernel MB_BlockBoundsKernel() {
  return MB_ActiveKernels(kBoundKernels).blockBounds;
}
// Whether that kernel reads the coarse tables.
inline bool MB_BlockBoundsKernelIsCoarse() { return MB_ActiveKernels(kBoundKernels).coarse; }

}  // namespace mb
