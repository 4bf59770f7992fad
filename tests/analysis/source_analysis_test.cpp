/*
 * Checks MB_SV_GetSpectra: one record per 2048-sample frame at offsets 0, 2048, …, with both
 * halves of each record filled alike, progress reported under kTag, and a stop at
 * kSVSpectraCapacity records. The last test runs mb_sub_008, mb_sub_009 and mb_sub_051 on the
 * global SVSamples and SVAnalysis state.
 */
#include "engine/analysis/source_analysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/analysis/frame_spectrum.h"
#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/support/engine_reset.h"
#include "tests/support/progress_recorder.h"
#include "tests/support/signals.h"

namespace mb {
namespace {

constexpr char kTag[] = "MB_SV_GetSpectra";

class SourceAnalysis : public ::testing::Test {
 protected:
  void TearDown() override { test::ResetEngineState(); }
  test::ProgressRecorder recorder;
};

TEST_F(SourceAnalysis, FrameCountsOffsetsAndPercentages) {
  struct Case {
    int32_t n;
    int32_t records;
    std::vector<int32_t> percentages;
  };
  // Percentages are 100·offset / (n − 2048), truncated: for 16384, offset 2048 gives 2048/14336 =
  // 14.3, so 14. An input of 4095 samples holds one frame and reports 0, 2047 holds none and
  // reports nothing, and at 2048 the one report is 100.
  const std::vector<Case> cases = {
      {16384, 8, {0, 14, 28, 42, 57, 71, 85, 100}},
      {4095, 1, {0}},
      {2047, 0, {}},
      {2048, 1, {100}},  // a single frame is the whole job
  };
  const auto samples = test::SpeechLikeSamples(16384, 12345);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    recorder.Reset();
    std::vector<SpectrumRecord> records(10);
    // The value −1 shows that the count is written even when no record is.
    int32_t count = -1;
    MB_SV_GetSpectra(samples.data(), c.n, records.data(), count);
    ASSERT_EQ(count, c.records);
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int32_t p : c.percentages) expected.emplace_back(p, 100);
    EXPECT_EQ(recorder.Of(kTag), expected);
    for (int32_t r = 0; r < count; ++r) {
      EXPECT_EQ(records[r].sampleOffset, 2048 * r);
      EXPECT_EQ(records[r].bandCount, kBandsPerFrame);
      EXPECT_TRUE(std::equal(records[r].bands, records[r].bands + kBandsPerFrame,
                             records[r].bands + kHalfStride));
    }
  }
}

TEST_F(SourceAnalysis, RecordsAreTheFrameBandsOfTheirFrames) {
  const auto samples = test::SpeechLikeSamples(3 * 2048 + 100, 12345);
  std::vector<SpectrumRecord> records(4);
  int32_t count = 0;
  MB_SV_GetSpectra(samples.data(), static_cast<int32_t>(samples.size()), records.data(), count);
  ASSERT_EQ(count, 3);
  auto work = std::make_unique<FrameWork>();
  for (int32_t r = 0; r < 3; ++r) {
    SpectrumRecord expected{};
    // Available 2148 is more than a frame, so each frame is analysed whole, and half 0 is set
    // against the record's first half.
    MB_GetFrameBands(samples.data() + 2048 * r, 2048 + 100, expected, 0, *work);
    EXPECT_TRUE(std::equal(expected.bands, expected.bands + kBandsPerFrame, records[r].bands));
  }
}

TEST_F(SourceAnalysis, StopsAtTheCapacityWithoutReportingTheLastRecord) {
  // 10,260,480 samples would hold 5010 frames, and the record past the capacity keeps its −7. The
  // last report, for offset 2048·4998, is 99.
  const int32_t n = 10'240'000 + 2048 * 10;
  std::vector<int16_t> silence(n, 0);
  std::vector<SpectrumRecord> records(kSVSpectraCapacity + 1);
  records[kSVSpectraCapacity].sampleOffset = -7;
  int32_t count = 0;
  MB_SV_GetSpectra(silence.data(), n, records.data(), count);
  EXPECT_EQ(count, kSVSpectraCapacity);
  EXPECT_EQ(records[kSVSpectraCapacity - 1].sampleOffset, 2048 * 4999);
  EXPECT_EQ(records[kSVSpectraCapacity].sampleOffset, -7);
  // 4999 frames reported: the percentages of offsets up to 2048 * 4998.
  EXPECT_EQ(recorder.Of(kTag).back().first, static_cast<int32_t>(100LL * 2048 * 4998 / (n - 2048)));
}

TEST_F(SourceAnalysis, ExportsLevelAndAnalyseTheRecordedVoice) {
  SVSampleCount = 5000;
  std::fill(SVSamples, SVSamples + 5000, int16_t{0});
  SVSamples[10] = 4000;  // peak below 5000: left alone
  mb_sub_008();
  EXPECT_EQ(SVSamples[10], 4000);
  // A peak of 16000 doubles to 32000 under minimum 5000.
  SVSamples[10] = 16000;
  mb_sub_008();
  EXPECT_EQ(SVSamples[10], 32000);

  // The 5000 samples hold frames at 0 and 2048 only, since 4096 + 2048 exceeds 5000.
  mb_sub_009();
  EXPECT_EQ(SVAnalysisCount, 2);
  EXPECT_EQ(SVAnalysisSpectra[1].sampleOffset, 2048);
  mb_sub_051();
  EXPECT_EQ(SVAnalysisCount, 0);
}

}  // namespace
}  // namespace mb
