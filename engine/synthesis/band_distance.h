// The band distance of the synthesis search, in integer arithmetic, and lower bounds of it
// from the compact search index.
//
// A half's cost is the sum, over source bands j, of min(25|B − T(j−1)|, |B − T(j)|,
// 25|B − T(j+1)|); a candidate's distance is the larger of its two halves' costs. Every band
// cost is a non-negative integer below 65536, so sums are exact in 32 bits and a partial sum
// that reaches a threshold already proves that the whole distance reaches it.
//
// The search index keeps, per record, the code ⌊√T⌋ of bands 0 … 255 of half 0; a code c
// says T lies in c² … c² + 2c, so the distance from B to that interval never exceeds |B − T|
// and the same formula over intervals is a lower bound of the cost. Codes 0 … 127 and
// 128 … 255 are kept in two arrays, so the first pass streams 128 bytes a record.
//
// Kernels report "reached" by returning some value >= threshold; a distance below the
// threshold is always returned exactly.
#pragma once

#include <cstdint>

#include "engine/core/spectrum_record.h"

namespace mb {

// The standard layout (bandCount 564, band shift 0): bands 1 … 562 of each half count.
constexpr int32_t kFirstCostBand = 1;
constexpr int32_t kLastCostBand = kBandsPerFrame - 2;  // 562
// Index rows: 128 codes. The first row holds bands 0 … 127 and bounds bands 1 … 126, the
// second holds bands 128 … 255 and bounds bands 129 … 254.
constexpr int32_t kIndexCodes = 128;
constexpr int32_t kFirstBoundLastBand = 126;
constexpr int32_t kSecondBoundFirstBand = 129;
constexpr int32_t kSecondBoundLastBand = 254;

// ⌊√value⌋.
uint8_t MB_BandCode(uint16_t value);

struct DistanceKernel {
  // Lower bound of the cost of bands 1 … 126 of half 0 for the `count` first index rows
  // named by `rows` (row i at index + i * kIndexCodes). Rows may be read up to 2 codes past
  // their end, so the index needs one spare row.
  void (*firstBounds)(const uint16_t* source, const uint8_t* index, const int32_t* rows,
                      int32_t count, uint32_t* bounds);
  // Lower bound of the cost of bands 129 … 254 of half 0 from one second index row (read up
  // to 2 codes past its end).
  uint32_t (*secondBound)(const uint16_t* source, const uint8_t* row);
  // Distance of the target record's bands.
  uint32_t (*distance)(const uint16_t* source, const uint16_t* target, uint32_t threshold);
};

// Plain loops; runs everywhere.
const DistanceKernel& MB_ScalarDistanceKernel();
// AVX2 and AVX-512 (BW); only where the processor has them.
const DistanceKernel& MB_Avx2DistanceKernel();
const DistanceKernel& MB_Avx512DistanceKernel();
// The kernel of the active instruction-set level (MB_ActiveSimdLevel), chosen at each call.
const DistanceKernel& MB_DistanceKernel();

// Any band count up to 600 and any band shift S: source band j − S (j = S+1 … S+C−2) against
// target bands j−1 … j+1, where target positions outside 0 … C−1 count as 0.
uint32_t MB_ShiftedDistance(const uint16_t* source, const uint16_t* target, int32_t bandCount,
                            int32_t shift, uint32_t threshold);

}  // namespace mb
