// One synthesis worker's search of its slice of the database: the record closest to the
// weighted source record, leaving out records within 4096 samples of the last match.
//
// Candidates are met in the slice order (index order, or random strides when the quality
// number Q > 1); a candidate replaces the best only when strictly closer, so of equal
// distances the one met first wins.
#pragma once

#include <cstdint>

#include "engine/core/capacities.h"
#include "engine/synthesis/band_distance.h"
#include "engine/synthesis/match_context.h"

namespace mb {

// Candidates lo … hi − 1 of worker b for N records: an eighth of the database narrowed by
// 8 records at each end (empty for N <= 129).
struct SliceBounds {
  int32_t lo;
  int32_t hi;
};
SliceBounds MB_WorkerSlice(int32_t worker, int32_t recordCount);

// The step to the next candidate: 1 for Q <= 1; otherwise advances the generator
// (state × 214013 + 2531011) and draws a random stride averaging a little under Q.
int64_t MB_NextStride(int32_t quality, uint32_t& state);

struct SearchRequest {
  const uint16_t* source;  // weighted source bands, two halves of 600
  int32_t bandCount;       // C: bands compared per half
  int32_t shift;           // S: band offset between source and target
  int32_t quality;         // Q
  int32_t lastMatch;       // LastMatchIndex; outside 0 … N − 1: nothing excluded
  int32_t recordCount;     // N
  // bounds[i] × boundScale never exceeds the distance of record i (band_bounds.h); null: no
  // bounds (every candidate is measured).
  const uint16_t* bounds;
  uint32_t boundScale;
};

struct SearchResult {
  uint32_t distance;  // kNoDistance when nothing was found
  int32_t index;      // −1 when nothing was found
};

// One worker's candidates, from preparing to finishing. At Q <= 1 they are the whole slice,
// met in index order (`dense`); otherwise the records the strides drew, gathered in prepare
// with their bounds. `seed` is the exact distance of the few with the smallest bound.
constexpr int32_t kMaxSliceRows = kTVSpectraCapacity / kWorkerCount + 1;
struct SliceCandidates {
  bool dense;
  SliceBounds slice;
  int32_t count;  // gathered: rows[0 … count − 1], bound[…]
  uint32_t seed;
  int32_t rows[kMaxSliceRows];
  uint32_t bound[kMaxSliceRows];
};

// Searches worker b's slice of TVSpectra, in two steps so that all eight workers can publish
// a bound before any of them walks its candidates.
//
// `board` holds a published distance per worker, always the exact distance of one of that
// worker's candidates: a candidate that already reaches the value of a lower-numbered worker
// or exceeds that of a higher-numbered one can never be the chosen record, and is dropped.
// A worker's own result may then be worse than its slice's true best, but the record chosen
// over all eight workers is the same. The search index offsets must be current for the slice
// when the standard layout (C = 564, S = 0) is searched. One search per worker index at a time.
//
// Prepare: settles the candidates in the order met (strides drawn here), takes the exact
// distance of the few with the smallest bound, publishes it, and (gathered candidates) keeps
// only those whose bound does not exceed it.
void MB_PrepareSlice(int32_t worker, const SearchRequest& request, uint32_t& stepState,
                     SharedBest* board, const DistanceKernel& kernel);
// Finish: walks the prepared candidates in order (the record itself while its bound leaves a
// chance) and returns the best (first met on ties).
SearchResult MB_FinishSlice(int32_t worker, const SearchRequest& request,
                            SharedBest* board, const DistanceKernel& kernel);
// Both steps at once.
SearchResult MB_SearchSlice(int32_t worker, const SearchRequest& request, uint32_t& stepState,
                            SharedBest* board, const DistanceKernel& kernel);

}  // namespace mb
