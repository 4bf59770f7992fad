// The parallel analysis of a full-length target voice (25,600,000 samples, 533,220 frames).
// Too slow under the address sanitizer (half a minute): it carries the no-asan label.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/analysis/oracle/frame_oracle.h"
#include "tests/support/signals.h"
#include "tests/support/engine_reset.h"
#include "tests/support/progress_recorder.h"

namespace mb {
namespace {

// Each of the eight slices of the 25,600,000-sample voice covers 3,200,000 samples.
constexpr int32_t kSlice = 3'200'000;

TEST(DatabaseFullBuild, EachSliceStopsAtThePositionLimitAndRecordsMatchTheReference) {
  test::ProgressRecorder recorder;
  const int32_t n = 25'600'000;
  TVSampleCount = n;
  test::Lcg lcg(17);
  for (int32_t i = 0; i < n; ++i)
    TVSamples[i] = static_cast<int16_t>((lcg.Sample() >> 3) + (i % 441) * 30);
  mb_sub_017();
  ASSERT_EQ(TVSpectraCount, 266'610);

  std::vector<int32_t> perSlice(8, 0);
  for (int32_t r = 0; r < TVSpectraCount; ++r) {
    const int32_t offset = TVSpectra[r].sampleOffset;
    ASSERT_EQ(offset % kSlice % 96, 0) << offset;
    ++perSlice[offset / kSlice];
  }
  // Seven slices hold records at 0 to 96 * 33,328; the last holds 22 fewer, ending at 96 * 33,306
  // = 3,197,376.
  EXPECT_EQ(perSlice,
            (std::vector<int32_t>{33'329, 33'329, 33'329, 33'329, 33'329, 33'329, 33'329, 33'307}));

  // A sample of the records against the reference, with the one furthest into the voice.
  std::vector<int32_t> sample;
  // Every 13,331st record, twenty in all, plus the furthest.
  for (int32_t r = 0; r < TVSpectraCount; r += 13'331) sample.push_back(r);
  const SpectrumRecord* furthest = std::max_element(
      TVSpectra, TVSpectra + TVSpectraCount, [](const SpectrumRecord& a, const SpectrumRecord& b) {
        return a.sampleOffset < b.sampleOffset;
      });
  EXPECT_EQ(furthest->sampleOffset, 7 * kSlice + 3'197'376);
  sample.push_back(static_cast<int32_t>(furthest - TVSpectra));
  auto work = std::make_unique<oracle::FrameWork>();
  for (int32_t r : sample) {
    const SpectrumRecord& record = TVSpectra[r];
    const int32_t p = record.sampleOffset % kSlice;
    SpectrumRecord expected{};
    // The reference is cut at the slice's end: the first frame sees kSlice - p samples and the
    // second 512 fewer.
    oracle::GetFrameBands(TVSamples + record.sampleOffset, kSlice - p, expected, 0, *work);
    oracle::GetFrameBands(TVSamples + record.sampleOffset + 512, kSlice - p - 512, expected, 1,
                          *work);
    // Only the first kBandsPerFrame words of each half are compared.
    EXPECT_TRUE(std::equal(expected.bands, expected.bands + kBandsPerFrame, record.bands)) << r;
    EXPECT_TRUE(std::equal(expected.bands + kHalfStride,
                           expected.bands + kHalfStride + kBandsPerFrame,
                           record.bands + kHalfStride))
        << r;
  }
  EXPECT_EQ(recorder.Of("MB_TV_GetSpectra_THREAD_PROC").back(), std::make_pair(100, 100));
  // There is no fixture here, so the engine is reset by hand.
  test::ResetEngineState();
}

}  // namespace
}  // namespace mb
