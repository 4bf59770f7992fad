// The search index: per database record its sampleOffset and, where the bound kernel runs
// (band_bounds.h), the codes of its first half's bounds in blocks of 512 records, each row of a
// block holding one code of every record.
//
// A row's intervals come from the largest value a sample of the database holds in that row,
// spaced by squares: fine for the small values most records hold, coarse only near the
// largest.
//
// The index is rebuilt by the first search of a calculation after TVSpectraGeneration or
// TVSpectraCount has moved (every export that may change the database advances the
// generation). The synthesis workers rebuild it in two steps over disjoint block ranges:
// each measures its range, the calculation merges the measures into the row scales, then each
// codes its range. State: synthesis_state.h.
#pragma once

#include <cstdint>

#include "engine/synthesis/band_bounds.h"

namespace mb {

// A record's rows are coded from values of one half (600 bands): band values 0 … 63, then per
// group Σhi3 and Σlo3 (band_bounds.h), as BoundKernels::rowValues gives them.
// Values of the group rows are coded in steps of this many (band rows: 1), so that a row's code
// lookup has 65536 entries.
constexpr uint32_t kGroupRowStep = 16;

// Blocks first … end − 1 of a database of `recordCount` records.
struct BlockRange {
  int32_t first;
  int32_t end;
};
int32_t MB_IndexBlockCount(int32_t recordCount);
BlockRange MB_WorkerBlocks(int32_t worker, int32_t recordCount);

// The largest value of each row over records of `blocks` (a sample of them).
struct RowMaxima {
  uint32_t value[kIndexRows];
};
void MB_MeasureIndexRows(BlockRange blocks, int32_t recordCount, RowMaxima& maxima);

// Merges the workers' maxima into SearchIndexScales and the code lookup.
void MB_SetIndexScales(const RowMaxima* maxima, int32_t count);

// Codes the records of `blocks` (records past the count as zeros) and stores their offsets.
void MB_CodeIndexBlocks(BlockRange blocks, int32_t recordCount);

// Stores the offsets of the records of `blocks` only (no bound kernel).
void MB_StoreIndexOffsets(BlockRange blocks, int32_t recordCount);

}  // namespace mb
