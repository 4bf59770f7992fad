#include "engine/synthesis/slice_search.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/synthesis/search_index.h"
#include "engine/synthesis/synthesis_state.h"

namespace mb {

namespace {

constexpr int32_t kSliceMargin = 8;
constexpr int64_t kExclusionSamples = 4096;
constexpr int32_t kSeeds = 16;         // candidates with the smallest bound, measured first
constexpr int32_t kPrefetchRows = 32;  // how far ahead the index rows are fetched
constexpr int32_t kRowLines = 2;       // cache lines of an index row
constexpr int32_t kLookahead = 4;      // survivors whose records are on their way
constexpr int32_t kSurvivorLines = 10;  // cache lines of a surviving record fetched early

inline void Prefetch(const void* address) { __builtin_prefetch(address, 0, 0); }

const uint8_t* FirstRow(int32_t row) {
  return SearchIndexFirst + static_cast<int64_t>(row) * kIndexCodes;
}

const uint8_t* SecondRow(int32_t row) {
  return SearchIndexSecond + static_cast<int64_t>(row) * kIndexCodes;
}

// The bound a candidate must stay below to possibly be the chosen record. A published value
// is the exact distance of some candidate of that worker: a lower-numbered worker wins ties,
// so reaching its value rules a candidate out; a higher-numbered one loses ties, so only
// exceeding it does. `ownSeed` is a candidate of this worker met out of order: exceeding it
// rules out, equalling it does not (an equal candidate met earlier still wins).
uint32_t Threshold(uint32_t own, uint32_t ownSeed, int32_t worker, const SharedBest* board) {
  auto above = [](uint32_t v) { return v == kNoDistance ? v : v + 1; };
  uint32_t threshold = std::min(own, above(ownSeed));
  for (int32_t j = 0; j < kWorkerCount; ++j) {
    if (j == worker) continue;
    const uint32_t other = board[j].value.load(std::memory_order_relaxed);
    threshold = std::min(threshold, j < worker ? other : above(other));
  }
  return threshold;
}

void Publish(int32_t worker, uint32_t value, SharedBest* board) {
  if (value < board[worker].value.load(std::memory_order_relaxed))
    board[worker].value.store(value, std::memory_order_relaxed);
}

// Gathers the slice's candidates in the order they are met (strides and exclusion applied).
int32_t GatherCandidates(const SearchRequest& request, const SliceBounds& slice, bool standard,
                         uint32_t& stepState, int32_t* rows) {
  const bool excluding = request.lastMatch >= 0 && request.lastMatch < request.recordCount;
  const int64_t lastOffset = excluding ? TVSpectra[request.lastMatch].sampleOffset : 0;
  const int32_t* offsets = SearchIndexOffsets;
  int32_t count = 0;
  for (int64_t h = slice.lo; h < slice.hi; h += MB_NextStride(request.quality, stepState)) {
    const int64_t offset = standard ? offsets[h] : TVSpectra[h].sampleOffset;
    if (excluding && std::llabs(offset - lastOffset) <= kExclusionSamples) continue;
    rows[count++] = static_cast<int32_t>(h);
  }
  return count;
}

// First bounds of all candidates, in blocks so the rows ahead are already on their way.
void ComputeFirstBounds(const SearchRequest& request, const DistanceKernel& kernel,
                        const int32_t* rows, int32_t count, uint32_t* bounds) {
  constexpr int32_t kBlock = 16;
  for (int32_t c = 0; c < count; c += kBlock) {
    const int32_t ahead = std::min(c + kPrefetchRows, count);
    for (int32_t p = std::min(c + kPrefetchRows - kBlock, count); p < ahead; ++p) {
      for (int32_t line = 0; line < kRowLines; ++line) Prefetch(FirstRow(rows[p]) + 64 * line);
    }
    kernel.firstBounds(request.source, SearchIndexFirst, rows + c,
                       std::min(kBlock, count - c), bounds + c);
  }
}

bool IsStandard(const SearchRequest& request) {
  return request.bandCount == kBandsPerFrame && request.shift == 0;
}

uint32_t Distance(const SearchRequest& request, bool standard, const DistanceKernel& kernel,
                  int32_t row, uint32_t threshold) {
  const uint16_t* target = TVSpectra[row].bands;
  return standard ? kernel.distance(request.source, target, threshold)
                  : MB_ShiftedDistance(request.source, target, request.bandCount,
                                       request.shift, threshold);
}

// The exact distance of the few candidates whose first bound is smallest: a bound met out of
// order.
uint32_t SeedBound(const SearchRequest& request, const DistanceKernel& kernel,
                   const int32_t* rows, const uint32_t* bounds, int32_t count) {
  int32_t seeds[kSeeds];
  int32_t seedCount = 0;
  int32_t worst = 0;  // the seed with the largest bound, replaced first
  auto findWorst = [&] {
    worst = 0;
    for (int32_t s = 1; s < seedCount; ++s)
      if (bounds[seeds[s]] > bounds[seeds[worst]]) worst = s;
  };
  for (int32_t c = 0; c < count; ++c) {
    if (seedCount < kSeeds) {
      seeds[seedCount++] = c;
      findWorst();
    } else if (bounds[c] < bounds[seeds[worst]]) {
      seeds[worst] = c;
      findWorst();
    }
  }
  uint32_t bound = kNoDistance;
  for (int32_t s = 0; s < seedCount; ++s) {
    const int32_t c = seeds[s];
    bound = std::min(bound, Distance(request, true, kernel, rows[c], bound));
  }
  return bound;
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

void MB_PrepareSlice(int32_t worker, const SearchRequest& request, uint32_t& stepState,
                     SharedBest* board, const DistanceKernel& kernel) {
  const SliceBounds slice = MB_WorkerSlice(worker, request.recordCount);
  const bool standard = IsStandard(request);
  SliceCandidates& candidates = WorkerCandidates[worker];
  candidates.count = GatherCandidates(request, slice, standard, stepState, candidates.rows);
  candidates.seed = kNoDistance;
  if (standard) {
    ComputeFirstBounds(request, kernel, candidates.rows, candidates.count, candidates.bound);
    candidates.seed =
        SeedBound(request, kernel, candidates.rows, candidates.bound, candidates.count);
    Publish(worker, candidates.seed, board);
  } else {
    std::fill_n(candidates.bound, candidates.count, 0u);
  }
}

SearchResult MB_FinishSlice(int32_t worker, const SearchRequest& request,
                            SharedBest* board, const DistanceKernel& kernel) {
  const bool standard = IsStandard(request);
  const SliceCandidates& candidates = WorkerCandidates[worker];
  SearchResult best{kNoDistance, -1};
  uint32_t threshold = Threshold(best.distance, candidates.seed, worker, board);

  // Candidates whose bounds left a chance, in the order met, measured kLookahead later so
  // that their records are already on their way; the threshold is checked again then.
  struct Survivor {
    int32_t row;
    uint32_t bound;
  } waiting[kLookahead];
  int32_t head = 0, size = 0;
  auto measureOldest = [&] {
    const Survivor s = waiting[head];
    head = (head + 1) % kLookahead;
    --size;
    if (s.bound >= threshold) return;
    const uint32_t distance = Distance(request, standard, kernel, s.row, threshold);
    if (distance >= threshold) return;
    best = {distance, s.row};
    threshold = distance;
    Publish(worker, distance, board);
  };

  for (int32_t c = 0; c < candidates.count; ++c) {
    if ((c & 63) == 0) threshold = Threshold(best.distance, candidates.seed, worker, board);
    const int32_t row = candidates.rows[c];
    uint32_t bound = candidates.bound[c];
    if (bound >= threshold) continue;
    if (standard) {
      bound += kernel.secondBound(request.source, SecondRow(row));
      if (bound >= threshold) continue;
    }
    if (size == kLookahead) measureOldest();
    const char* record = reinterpret_cast<const char*>(TVSpectra[row].bands);
    for (int32_t line = 0; line < kSurvivorLines; ++line) Prefetch(record + 64 * line);
    waiting[(head + size) % kLookahead] = {row, bound};
    ++size;
  }
  while (size > 0) measureOldest();
  return best;
}

SearchResult MB_SearchSlice(int32_t worker, const SearchRequest& request, uint32_t& stepState,
                            SharedBest* board, const DistanceKernel& kernel) {
  MB_PrepareSlice(worker, request, stepState, board, kernel);
  return MB_FinishSlice(worker, request, board, kernel);
}

}  // namespace mb
