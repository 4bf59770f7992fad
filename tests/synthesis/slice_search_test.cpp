// One worker's search: slices, strides, exclusion, tie order and the sharing of bests.
#include "engine/synthesis/slice_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/synthesis/search_index.h"
#include "engine/synthesis/synthesis_state.h"
#include "engine/synthesis/synthesis_workers.h"
#include "tests/synthesis/reference_synthesis.h"
#include "tests/synthesis/synthetic_voice.h"

namespace mb {
namespace {

TEST(WorkerSlice, EighthsNarrowedByEightRecords) {
  struct Case {
    int32_t N, worker, lo, hi;
  } cases[] = {{266'666, 0, 8, 33'325}, {266'666, 7, 233'339, 266'657}, {130, 7, 120, 121},
               {130, 6, 104, 104},      {129, 7, 120, 120},            {0, 0, 8, -8}};
  for (const Case& c : cases) {
    const SliceBounds s = MB_WorkerSlice(c.worker, c.N);
    EXPECT_EQ(s.lo, c.lo) << c.N << " " << c.worker;
    EXPECT_EQ(s.hi, c.hi) << c.N << " " << c.worker;
  }
  for (int32_t N : {130, 1000, 266'666}) {
    int32_t candidates = 0;
    for (int32_t w = 0; w < kWorkerCount; ++w) {
      const SliceBounds s = MB_WorkerSlice(w, N);
      candidates += std::max(0, s.hi - s.lo);
    }
    EXPECT_EQ(N - candidates, 129) << N;
  }
}

TEST(WorkerStride, RandomStridesFollowTheGenerator) {
  uint32_t state = 0;
  std::vector<int64_t> strides;
  for (int i = 0; i < 5; ++i) strides.push_back(MB_NextStride(10, state));
  EXPECT_EQ(strides, (std::vector<int64_t>{1, 3, 11, 1, 4}));
  uint32_t replay = 0;
  for (int32_t output : {38, 7719, 21238, 2437, 8855}) {
    replay = replay * 214013u + 2531011u;
    EXPECT_EQ(static_cast<int32_t>((replay >> 16) & 32767), output);
  }
  EXPECT_EQ(state, replay);
  for (int32_t quality : {1, 0, -5}) {
    uint32_t untouched = 77;
    EXPECT_EQ(MB_NextStride(quality, untouched), 1);
    EXPECT_EQ(untouched, 77u);
  }
  uint32_t big = 0;
  EXPECT_EQ(MB_NextStride(2'000'000'000, big), 2 * 2'000'000'000LL * 38 / 32767 - 1);
}

// The worker whose slice holds record r (r must lie inside a slice).
int32_t WorkerOf(int32_t r, int32_t N) {
  for (int32_t w = 0; w < kWorkerCount; ++w) {
    const SliceBounds s = MB_WorkerSlice(w, N);
    if (r >= s.lo && r < s.hi) return w;
  }
  ADD_FAILURE() << "record " << r << " lies in no slice";
  return 0;
}

// Each search runs twice: without bounds, and with the bounds the engine makes for the source
// where the bound kernel runs.
class SliceSearch : public testing::Test {
 protected:
  static constexpr int32_t kRecords = 1200;
  void SetUp() override {
    test::FillSyntheticDatabase(kRecords, 3);
    RefreshIndex();
    source_ = test::SyntheticSourceRecords(4, 3);
  }

  // The index as the first calculation builds it, after the database has changed.
  static void RefreshIndex() {
    test::MarkDatabaseChanged();
    ASSERT_TRUE(MB_FV_StartWorkers());
    MB_FV_RefreshSearchIndex();
  }

  SearchRequest Request(int32_t j, int32_t last = -1) const {
    return {source_[j].bands, kBandsPerFrame, 0, 1, last, kRecords, nullptr, 0};
  }

  // `request` and, where bounds can be made, the same request with them.
  static std::vector<SearchRequest> WithAndWithoutBounds(const SearchRequest& request) {
    std::vector<SearchRequest> requests{request};
    MatchContext.matchBandCount = request.bandCount;
    BatchCount = 1;
    std::copy_n(request.source, 2 * kHalfStride, BatchSources[0]);
    MB_FV_BoundBatch(1, request.shift);
    if (BatchBounded) {
      requests.push_back(request);
      requests.back().bounds = SearchBounds[0];
      requests.back().boundScale = BatchScales[0];
    }
    return requests;
  }

  // Each worker alone (no sharing) against the plain search.
  void ExpectEachWorkerMatchesReference(int32_t j, int32_t last) {
    for (const SearchRequest& request : WithAndWithoutBounds(Request(j, last))) {
      for (const DistanceKernel* kernel : {&MB_ScalarDistanceKernel(), &MB_DistanceKernel()}) {
        for (int32_t w = 0; w < kWorkerCount; ++w) {
          SharedBest board[kWorkerCount];
          for (auto& b : board) b.value = kNoDistance;
          uint32_t state = 0;
          const SearchResult got = MB_SearchSlice(w, request, state, board, *kernel);
          double error;
          int32_t index;
          test::ReferenceWorkerSearch(w, source_[j].bands, kBandsPerFrame, 0, last, error, index);
          EXPECT_EQ(got.index, index) << "worker " << w << (request.bounds ? " bounded" : "");
          if (index >= 0) {
            EXPECT_EQ(got.distance, static_cast<uint32_t>(error));
          }
        }
      }
    }
  }

  std::vector<SpectrumRecord> source_;
};

TEST_F(SliceSearch, EveryWorkerFindsThePlainSearchsRecord) {
  for (int32_t j = 0; j < 4; ++j) ExpectEachWorkerMatchesReference(j, -1);
  ExpectEachWorkerMatchesReference(1, 500);
  ExpectEachWorkerMatchesReference(2, kRecords);  // outside 0 … N − 1: nothing excluded
}

TEST_F(SliceSearch, ExclusionReachesExactly4096Samples) {
  // Record 400 holds the source exactly; record 10 is the last match.
  SpectrumRecord& winner = TVSpectra[400];
  std::copy_n(source_[0].bands, 1200, winner.bands);
  for (int32_t gap : {4096, 4097, -4096, -4097}) {
    TVSpectra[10].sampleOffset = winner.sampleOffset - gap;
    RefreshIndex();
    for (const SearchRequest& request : WithAndWithoutBounds(Request(0, 10))) {
      uint32_t state = 0;
      SharedBest board[kWorkerCount];
      for (auto& b : board) b.value = kNoDistance;
      const int32_t w = WorkerOf(400, kRecords);
      const SearchResult got = MB_SearchSlice(w, request, state, board, MB_DistanceKernel());
      if (std::abs(gap) == 4096) {
        EXPECT_NE(got.index, 400) << gap;
      } else {
        EXPECT_EQ(got.index, 400) << gap;
        EXPECT_EQ(got.distance, 0u);
      }
    }
  }
}

TEST_F(SliceSearch, EqualDistancesKeepTheLowerIndex) {
  for (int32_t r : {700, 650, 720}) std::copy_n(source_[1].bands, 1200, TVSpectra[r].bands);
  RefreshIndex();
  for (const SearchRequest& request : WithAndWithoutBounds(Request(1))) {
    uint32_t state = 0;
    SharedBest board[kWorkerCount];
    for (auto& b : board) b.value = kNoDistance;
    const SearchResult got =
        MB_SearchSlice(WorkerOf(650, kRecords), request, state, board, MB_DistanceKernel());
    EXPECT_EQ(got.index, 650);
    EXPECT_EQ(got.distance, 0u);
  }
}

// The eight workers, run one after another in different orders with a shared board (whole
// searches, or all prepared before any finishes), choose the same record as the plain search
// even though single workers may give up early.
TEST_F(SliceSearch, SharedBestsNeverChangeTheChosenRecord) {
  // Ties across workers: the same record in slices 1, 4 and 6.
  for (int32_t r : {200, 650, 1000}) std::copy_n(source_[2].bands, 1200, TVSpectra[r].bands);
  RefreshIndex();
  const std::vector<std::vector<int32_t>> orders{
      {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {3, 7, 0, 5, 1, 6, 2, 4}};
  // The record chosen over the eight workers run in `order`.
  auto choose = [&](const SearchRequest& request, const std::vector<int32_t>& order,
                    bool prepareAllFirst) {
    SharedBest board[kWorkerCount];
    for (auto& b : board) b.value = kNoDistance;
    SearchResult results[kWorkerCount];
    for (int32_t w : order) {
      uint32_t state = 0;
      if (prepareAllFirst) {
        MB_PrepareSlice(w, request, state, board, MB_DistanceKernel());
      } else {
        results[w] = MB_SearchSlice(w, request, state, board, MB_DistanceKernel());
      }
    }
    if (prepareAllFirst) {
      for (auto w = order.rbegin(); w != order.rend(); ++w)
        results[*w] = MB_FinishSlice(*w, request, board, MB_DistanceKernel());
    }
    SearchResult chosen{kNoDistance, -1};
    for (const SearchResult& r : results) {
      if (r.index >= 0 && r.distance < chosen.distance) chosen = r;
    }
    return chosen;
  };
  for (int32_t j = 0; j < 4; ++j) {
    double bestReference = 1e308;
    int32_t chosenReference = -1;
    for (int32_t w = 0; w < kWorkerCount; ++w) {
      double e;
      int32_t i;
      test::ReferenceWorkerSearch(w, source_[j].bands, kBandsPerFrame, 0, -1, e, i);
      if (e < bestReference) {
        bestReference = e;
        chosenReference = i;
      }
    }
    for (const SearchRequest& request : WithAndWithoutBounds(Request(j))) {
      for (bool prepareAllFirst : {false, true}) {
        for (const auto& order : orders) {
          const SearchResult chosen = choose(request, order, prepareAllFirst);
          EXPECT_EQ(chosen.index, chosenReference) << "record " << j;
          EXPECT_EQ(chosen.distance, static_cast<uint32_t>(bestReference));
        }
      }
    }
  }
}

TEST_F(SliceSearch, ShiftedSearchMatchesThePlainSearch) {
  for (int32_t shift : {2, -1}) {
    for (int32_t w : {0, 5}) {
      SharedBest board[kWorkerCount];
      for (auto& b : board) b.value = kNoDistance;
      uint32_t state = 0;
      SearchRequest request = Request(3);
      request.shift = shift;
      const SearchResult got = MB_SearchSlice(w, request, state, board, MB_DistanceKernel());
      double error;
      int32_t index;
      test::ReferenceWorkerSearch(w, source_[3].bands, kBandsPerFrame, shift, -1, error, index);
      EXPECT_EQ(got.index, index);
      EXPECT_EQ(got.distance, static_cast<uint32_t>(error));
    }
  }
}

TEST_F(SliceSearch, QualityStridesVisitOnlyTheDrawnCandidates) {
  // With every record equal to the source, the first candidate visited wins: lo.
  for (int32_t r = 0; r < kRecords; ++r) std::copy_n(source_[0].bands, 1200, TVSpectra[r].bands);
  // Exclude the first visited candidate (lo) by offset: the second visited, lo + 1, wins.
  const SliceBounds s = MB_WorkerSlice(2, kRecords);
  SearchRequest request = Request(0, s.lo);
  request.quality = 10;
  for (int32_t r = 0; r < kRecords; ++r) TVSpectra[r].sampleOffset = r * 10000;
  RefreshIndex();
  for (const SearchRequest& bounded : WithAndWithoutBounds(request)) {
    SharedBest board[kWorkerCount];
    for (auto& b : board) b.value = kNoDistance;
    uint32_t state = 0;
    const SearchResult got = MB_SearchSlice(2, bounded, state, board, MB_DistanceKernel());
    EXPECT_EQ(got.index, s.lo + 1);  // strides 1, 3, 11 …: lo excluded, lo + 1 first met
    uint32_t expected = 0;
    int64_t visited = s.lo;
    while (visited < s.hi) visited += MB_NextStride(10, expected);
    EXPECT_EQ(state, expected);  // a stride is drawn after every candidate, skipped ones too
  }
}

}  // namespace
}  // namespace mb
