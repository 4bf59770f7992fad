#include "engine/synthesis/slice_search.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/synthesis/search_index.h"

namespace mb {

namespace {

constexpr int32_t kSliceMargin = 8;
constexpr int64_t kExclusionSamples = 4096;
constexpr int32_t kBatch = 32;        // candidates gathered before their prefix is computed
constexpr int32_t kPrefetchRows = 48;  // how far ahead the index rows are fetched in order
constexpr int32_t kSurvivorLines = 4;  // cache lines of a surviving record fetched early

inline void Prefetch(const void* address) { __builtin_prefetch(address, 0, 0); }

inline void PrefetchRow(int64_t row) {
  const uint16_t* bands = MB_SearchIndexBands() + row * kPrefixWords;
  Prefetch(bands);
  Prefetch(bands + 32);
}

// The smallest distance a candidate must stay below: this worker's own best, the best of a
// lower-numbered worker (which wins ties) or one more than the best of a higher one.
uint32_t Threshold(uint32_t own, int32_t worker, const MatchContext::SharedBest* board) {
  uint32_t threshold = own;
  for (int32_t j = 0; j < kWorkerCount; ++j) {
    if (j == worker) continue;
    const uint32_t other = board[j].value.load(std::memory_order_relaxed);
    const uint32_t limit = (j < worker || other == kNoDistance) ? other : other + 1;
    threshold = std::min(threshold, limit);
  }
  return threshold;
}

}  // namespace

SliceBounds MB_WorkerSlice(int32_t worker, int32_t recordCount) {
  const int64_t span = recordCount - 1;
  return {static_cast<int32_t>((worker * span) / kWorkerCount + kSliceMargin),
          static_cast<int32_t>(((worker + 1) * span) / kWorkerCount - kSliceMargin)};
}

int64_t MB_NextStride(int32_t quality, uint32_t& state) {
  if (quality <= 1) return 1;
  state = state * 214013u + 2531011u;
  const int64_t r = (state >> 16) & 32767;
  const double quotient = static_cast<double>(2 * static_cast<int64_t>(quality) * r) / 32767.0;
  return std::max<int64_t>(static_cast<int64_t>(std::floor(quotient)) - 1, 1);
}

SearchResult MB_SearchSlice(int32_t worker, const SearchRequest& request, uint32_t& stepState,
                            MatchContext::SharedBest* board, const DistanceKernel& kernel) {
  const SliceBounds slice = MB_WorkerSlice(worker, request.recordCount);
  const bool standard = request.bandCount == kBandsPerFrame && request.shift == 0;
  const bool excluding = request.lastMatch >= 0 && request.lastMatch < request.recordCount;
  const int64_t lastOffset = excluding ? TVSpectra[request.lastMatch].sampleOffset : 0;
  const int32_t* offsets = MB_SearchIndexOffsets();
  const bool inOrder = request.quality <= 1;

  SearchResult best{kNoDistance, -1};
  int32_t rows[kBatch];
  uint32_t prefix[kBatch];
  int64_t h = slice.lo;
  while (h < slice.hi) {
    int32_t count = 0;
    for (; count < kBatch && h < slice.hi; h += MB_NextStride(request.quality, stepState)) {
      if (standard) PrefetchRow(inOrder ? std::min<int64_t>(h + kPrefetchRows, slice.hi) : h);
      const int64_t offset = standard ? offsets[h] : TVSpectra[h].sampleOffset;
      if (excluding && std::llabs(offset - lastOffset) <= kExclusionSamples) continue;
      rows[count++] = static_cast<int32_t>(h);
    }
    if (standard) {
      kernel.prefixCosts(request.source, MB_SearchIndexBands(), rows, count, prefix);
    } else {
      std::fill_n(prefix, count, 0u);
    }
    uint32_t threshold = Threshold(best.distance, worker, board);
    for (int32_t c = 0; c < count; ++c) {
      if (prefix[c] >= threshold) continue;
      for (int32_t line = 0; line < kSurvivorLines; ++line)
        Prefetch(reinterpret_cast<const char*>(TVSpectra[rows[c]].bands) + 64 * line);
    }
    for (int32_t c = 0; c < count; ++c) {
      if (prefix[c] >= threshold) continue;
      const uint16_t* target = TVSpectra[rows[c]].bands;
      const uint32_t distance =
          standard ? kernel.distance(request.source, target, prefix[c], threshold)
                   : MB_ShiftedDistance(request.source, target, request.bandCount,
                                        request.shift, threshold);
      if (distance >= threshold) continue;
      best = {distance, rows[c]};
      threshold = distance;
      board[worker].value.store(distance, std::memory_order_relaxed);
    }
  }
  return best;
}

}  // namespace mb
