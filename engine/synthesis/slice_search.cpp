#include "engine/synthesis/slice_search.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/synthesis/band_bounds.h"
#include "engine/synthesis/search_index.h"
#include "engine/synthesis/synthesis_state.h"

namespace mb {

namespace {

constexpr int32_t kSliceMargin = 8;
constexpr int64_t kExclusionSamples = 4096;
constexpr int32_t kSeeds = 16;          // candidates with the smallest bound, measured first
constexpr int32_t kLookahead = 4;       // survivors whose records are on their way
constexpr int32_t kSurvivorLines = 10;  // cache lines of a surviving record fetched early
constexpr int32_t kBoardEvery = 64;     // candidates between looks at the other workers' bests

inline void Prefetch(const void* address) { __builtin_prefetch(address, 0, 0); }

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

bool IsStandard(const SearchRequest& request) {
  return request.bandCount == kBandsPerFrame && request.shift == 0;
}

int64_t OffsetOf(bool standard, int64_t h) {
  return standard ? SearchIndexOffsets[h] : TVSpectra[h].sampleOffset;
}

// Records within 4096 samples of the last match are left out.
class Exclusion {
 public:
  explicit Exclusion(const SearchRequest& request)
      : standard_(IsStandard(request)),
        active_(request.lastMatch >= 0 && request.lastMatch < request.recordCount),
        lastOffset_(active_ ? TVSpectra[request.lastMatch].sampleOffset : 0) {}
  bool Excludes(int64_t h) const {
    return active_ && std::llabs(OffsetOf(standard_, h) - lastOffset_) <= kExclusionSamples;
  }

 private:
  bool standard_;
  bool active_;
  int64_t lastOffset_;
};

uint32_t BoundOf(const SearchRequest& request, int32_t h) {
  return request.bounds != nullptr ? request.boundScale * request.bounds[h] : 0;
}

// Gathers the candidates the strides draw from the slice, with their bounds.
int32_t GatherCandidates(const SearchRequest& request, const SliceBounds& slice,
                         uint32_t& stepState, int32_t* rows, uint32_t* bounds) {
  const Exclusion exclusion(request);
  int32_t count = 0;
  for (int64_t h = slice.lo; h < slice.hi; h += MB_NextStride(request.quality, stepState)) {
    if (exclusion.Excludes(h)) continue;
    rows[count] = static_cast<int32_t>(h);
    bounds[count] = BoundOf(request, static_cast<int32_t>(h));
    ++count;
  }
  return count;
}

// Calls visit(row, bound) for the candidates, in the order met, whose bound lies below
// limit(); limit() is asked again before every candidate it lets through.
template <typename Limit, typename Visit>
void WalkCandidates(const SearchRequest& request, const SliceCandidates& candidates,
                    Limit limit, Visit visit) {
  if (!candidates.dense) {
    for (int32_t c = 0; c < candidates.count; ++c) {
      if (candidates.bound[c] < limit()) visit(candidates.rows[c], candidates.bound[c]);
    }
    return;
  }
  const Exclusion exclusion(request);
  const uint64_t scale = request.boundScale;
  const auto nextBoundBelow = MB_ActiveKernels(kBoundKernels).nextBoundBelow;
  for (int32_t h = candidates.slice.lo; h < candidates.slice.hi; ++h) {
    if (request.bounds != nullptr) {
      // Bound units below the limit: bound × scale < limit.
      const uint64_t units = (limit() + scale - 1) / scale;
      h = nextBoundBelow(request.bounds, h, candidates.slice.hi, units);
      if (h >= candidates.slice.hi) return;
    } else if (limit() == 0) {
      return;
    }
    if (!exclusion.Excludes(h)) visit(h, BoundOf(request, h));
  }
}

uint32_t Distance(const SearchRequest& request, bool standard, const DistanceKernel& kernel,
                  int32_t row, uint32_t threshold) {
  const uint16_t* target = TVSpectra[row].bands;
  return standard ? kernel.distance(request.source, target, threshold)
                  : MB_ShiftedDistance(request.source, target, request.bandCount,
                                       request.shift, threshold);
}

// The exact distance of the few candidates whose bound is smallest: a bound met out of order.
uint32_t SeedBound(const SearchRequest& request, const SliceCandidates& candidates,
                   const DistanceKernel& kernel) {
  struct Seed {
    int32_t row;
    uint32_t bound;
  } seeds[kSeeds];
  int32_t seedCount = 0;
  int32_t worst = 0;  // the seed with the largest bound, replaced first
  auto limit = [&] { return seedCount < kSeeds ? kNoDistance : seeds[worst].bound + 0u; };
  WalkCandidates(request, candidates, limit, [&](int32_t row, uint32_t bound) {
    seeds[seedCount < kSeeds ? seedCount++ : worst] = {row, bound};
    worst = 0;
    for (int32_t s = 1; s < seedCount; ++s)
      if (seeds[s].bound > seeds[worst].bound) worst = s;
  });
  const bool standard = IsStandard(request);
  uint32_t bound = kNoDistance;
  for (int32_t s = 0; s < seedCount; ++s)
    bound = std::min(bound, Distance(request, standard, kernel, seeds[s].row, bound));
  return bound;
}

// Keeps the gathered candidates, in order, whose bound leaves a chance against the seed: a
// bound above the exact distance of one of this slice's candidates rules out beating it and
// tying with it.
void DropRuledOut(SliceCandidates& candidates) {
  int32_t kept = 0;
  for (int32_t c = 0; c < candidates.count; ++c) {
    if (candidates.bound[c] > candidates.seed) continue;
    candidates.rows[kept] = candidates.rows[c];
    candidates.bound[kept] = candidates.bound[c];
    ++kept;
  }
  candidates.count = kept;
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
  SliceCandidates& candidates = WorkerCandidates[worker];
  candidates.slice = MB_WorkerSlice(worker, request.recordCount);
  candidates.dense = request.quality <= 1;
  candidates.count = candidates.dense ? 0
                                      : GatherCandidates(request, candidates.slice, stepState,
                                                         candidates.rows, candidates.bound);
  candidates.seed = SeedBound(request, candidates, kernel);
  if (!candidates.dense) DropRuledOut(candidates);
  Publish(worker, candidates.seed, board);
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

  int32_t asked = 0;
  auto limit = [&] {
    if (asked++ % kBoardEvery == 0)
      threshold = Threshold(best.distance, candidates.seed, worker, board);
    return threshold;
  };
  WalkCandidates(request, candidates, limit, [&](int32_t row, uint32_t bound) {
    if (size == kLookahead) measureOldest();
    const char* record = reinterpret_cast<const char*>(TVSpectra[row].bands);
    for (int32_t line = 0; line < kSurvivorLines; ++line) Prefetch(record + 64 * line);
    waiting[(head + size) % kLookahead] = {row, bound};
    ++size;
  });
  while (size > 0) measureOldest();
  return best;
}

SearchResult MB_SearchSlice(int32_t worker, const SearchRequest& request, uint32_t& stepState,
                            SharedBest* board, const DistanceKernel& kernel) {
  MB_PrepareSlice(worker, request, stepState, board, kernel);
  return MB_FinishSlice(worker, request, board, kernel);
}

}  // namespace mb
