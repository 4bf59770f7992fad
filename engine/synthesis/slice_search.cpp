#include "engine/synthesis/slice_search.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/synthesis/search_index.h"

namespace mb {

namespace {

constexpr int32_t kSliceMargin = 8;
constexpr int64_t kExclusionSamples = 4096;
constexpr int32_t kMaxSliceRows = kTVSpectraCapacity / kWorkerCount + 1;
constexpr int32_t kSeeds = 4;          // candidates with the smallest prefix, measured first
constexpr int32_t kPrefetchRows = 48;  // how far ahead the index rows are fetched in order
constexpr int32_t kPrefetchSurvivors = 6;
constexpr int32_t kSurvivorLines = 6;  // cache lines of a surviving record fetched early

// Per worker: the candidates met, in order, and the cost of their compact prefix.
struct SliceScratch {
  int32_t rows[kMaxSliceRows];
  uint32_t prefix[kMaxSliceRows];
};
SliceScratch gScratch[kWorkerCount];

inline void Prefetch(const void* address) { __builtin_prefetch(address, 0, 0); }

void PrefetchRecord(int32_t row) {
  const char* start = reinterpret_cast<const char*>(TVSpectra[row].bands);
  for (int32_t line = 0; line < kSurvivorLines; ++line) Prefetch(start + 64 * line);
}

// The bound a candidate must stay below to possibly be the chosen record. A published value
// is the exact distance of some candidate of that worker: a lower-numbered worker wins ties,
// so reaching its value rules a candidate out; a higher-numbered one loses ties, so only
// exceeding it does. `ownSeed` is a candidate of this worker met out of order: exceeding it
// rules out, equalling it does not (an equal candidate met earlier still wins).
uint32_t Threshold(uint32_t own, uint32_t ownSeed, int32_t worker,
                   const MatchContext::SharedBest* board) {
  auto above = [](uint32_t v) { return v == kNoDistance ? v : v + 1; };
  uint32_t threshold = std::min(own, above(ownSeed));
  for (int32_t j = 0; j < kWorkerCount; ++j) {
    if (j == worker) continue;
    const uint32_t other = board[j].value.load(std::memory_order_relaxed);
    threshold = std::min(threshold, j < worker ? other : above(other));
  }
  return threshold;
}

void Publish(int32_t worker, uint32_t value, MatchContext::SharedBest* board) {
  if (value < board[worker].value.load(std::memory_order_relaxed))
    board[worker].value.store(value, std::memory_order_relaxed);
}

// Gathers the slice's candidates in the order they are met (strides and exclusion applied).
int32_t GatherCandidates(const SearchRequest& request, const SliceBounds& slice, bool standard,
                         uint32_t& stepState, int32_t* rows) {
  const bool excluding = request.lastMatch >= 0 && request.lastMatch < request.recordCount;
  const int64_t lastOffset = excluding ? TVSpectra[request.lastMatch].sampleOffset : 0;
  const int32_t* offsets = MB_SearchIndexOffsets();
  int32_t count = 0;
  for (int64_t h = slice.lo; h < slice.hi; h += MB_NextStride(request.quality, stepState)) {
    const int64_t offset = standard ? offsets[h] : TVSpectra[h].sampleOffset;
    if (excluding && std::llabs(offset - lastOffset) <= kExclusionSamples) continue;
    rows[count++] = static_cast<int32_t>(h);
  }
  return count;
}

// Prefix costs of all candidates, in blocks so the rows ahead are already on their way.
void ComputePrefixes(const SearchRequest& request, const DistanceKernel& kernel,
                     const int32_t* rows, int32_t count, uint32_t* prefix) {
  constexpr int32_t kBlock = 16;
  const uint16_t* bands = MB_SearchIndexBands();
  for (int32_t c = 0; c < count; c += kBlock) {
    const int32_t ahead = std::min(c + kPrefetchRows, count) ;
    for (int32_t p = std::min(c + kPrefetchRows - kBlock, count); p < ahead; ++p) {
      Prefetch(bands + static_cast<int64_t>(rows[p]) * kPrefixWords);
      Prefetch(bands + static_cast<int64_t>(rows[p]) * kPrefixWords + 32);
    }
    kernel.prefixCosts(request.source, bands, rows + c, std::min(kBlock, count - c), prefix + c);
  }
}

uint32_t Distance(const SearchRequest& request, bool standard, const DistanceKernel& kernel,
                  int32_t row, uint32_t prefix, uint32_t threshold) {
  const uint16_t* target = TVSpectra[row].bands;
  return standard ? kernel.distance(request.source, target, prefix, threshold)
                  : MB_ShiftedDistance(request.source, target, request.bandCount,
                                       request.shift, threshold);
}

// The exact distance of the few candidates whose prefix is smallest: a bound met out of order.
uint32_t SeedBound(const SearchRequest& request, const DistanceKernel& kernel,
                   const int32_t* rows, const uint32_t* prefix, int32_t count) {
  int32_t seeds[kSeeds];
  int32_t seedCount = 0;
  for (int32_t c = 0; c < count; ++c) {
    if (seedCount < kSeeds) {
      seeds[seedCount++] = c;
    } else {
      int32_t worst = 0;
      for (int32_t s = 1; s < kSeeds; ++s)
        if (prefix[seeds[s]] > prefix[seeds[worst]]) worst = s;
      if (prefix[c] < prefix[seeds[worst]]) seeds[worst] = c;
    }
  }
  uint32_t bound = kNoDistance;
  for (int32_t s = 0; s < seedCount; ++s) {
    const int32_t c = seeds[s];
    bound = std::min(bound, Distance(request, true, kernel, rows[c], prefix[c], bound));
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

SearchResult MB_SearchSlice(int32_t worker, const SearchRequest& request, uint32_t& stepState,
                            MatchContext::SharedBest* board, const DistanceKernel& kernel) {
  const SliceBounds slice = MB_WorkerSlice(worker, request.recordCount);
  const bool standard = request.bandCount == kBandsPerFrame && request.shift == 0;
  SliceScratch& scratch = gScratch[worker];
  const int32_t count = GatherCandidates(request, slice, standard, stepState, scratch.rows);
  const int32_t* rows = scratch.rows;
  uint32_t* prefix = scratch.prefix;

  uint32_t seed = kNoDistance;
  if (standard) {
    ComputePrefixes(request, kernel, rows, count, prefix);
    seed = SeedBound(request, kernel, rows, prefix, count);
    Publish(worker, seed, board);
  } else {
    std::fill_n(prefix, count, 0u);
  }

  // Every candidate in the order met; the distance is measured only while the prefix leaves
  // a chance. Survivors are fetched a few ahead.
  SearchResult best{kNoDistance, -1};
  uint32_t threshold = Threshold(best.distance, seed, worker, board);
  int32_t next = 0;  // the next candidate whose record may need fetching
  for (int32_t c = 0; c < count; ++c) {
    if ((c & 63) == 0) threshold = Threshold(best.distance, seed, worker, board);
    if (prefix[c] >= threshold) continue;
    for (int32_t fetched = 0; next < count && fetched < kPrefetchSurvivors; ++next) {
      if (next <= c || prefix[next] >= threshold) continue;
      PrefetchRecord(rows[next]);
      ++fetched;
    }
    const uint32_t distance = Distance(request, standard, kernel, rows[c], prefix[c], threshold);
    if (distance >= threshold) continue;
    best = {distance, rows[c]};
    threshold = distance;
    Publish(worker, distance, board);
  }
  return best;
}

}  // namespace mb
