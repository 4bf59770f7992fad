#include "engine/analysis/database_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/analysis/oracle/frame_oracle.h"
#include "tests/support/engine_reset.h"
#include "tests/support/progress_recorder.h"
#include "tests/support/signals.h"

namespace mb {
namespace {

constexpr char kWorkerTag[] = "MB_TV_GetSpectra_THREAD_PROC";

void FillSpeechLike(int16_t* s, int32_t n) {
  const std::vector<int16_t> voice = test::SpeechLikeSamples(n, 99);
  std::copy(voice.begin(), voice.end(), s);
}

class DatabaseBuild : public ::testing::Test {
 protected:
  test::ProgressRecorder recorder;
  void SetUp() override { test::ResetEngineState(); }
  void TearDown() override { test::ResetEngineState(); }

  // The records' offsets in record order.
  std::vector<int32_t> Offsets() const {
    std::vector<int32_t> offsets;
    for (int32_t r = 0; r < TVSpectraCount; ++r) offsets.push_back(TVSpectra[r].sampleOffset);
    return offsets;
  }
};

// Where two record orders first part, for a readable failure.
std::string FirstDifference(const std::vector<int32_t>& got, const std::vector<int32_t>& want) {
  if (got.size() != want.size())
    return "counts " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin());
  if (g == got.end()) return "";
  return "record " + std::to_string(g - got.begin()) + " has offset " + std::to_string(*g) +
         ", not " + std::to_string(*w);
}

TEST_F(DatabaseBuild, SliceLengthsGiveTheirRecordCounts) {
  struct Case {
    int32_t n;
    int32_t records;
  };
  for (const Case c : {Case{4095, 0}, Case{4104, 8}, Case{100'000, 1000}}) {
    SCOPED_TRACE(c.n);
    TVSpectraCount = 0;
    TVSampleCount = c.n;
    FillSpeechLike(TVSamples, c.n);
    mb_sub_017();
    EXPECT_EQ(TVSpectraCount, c.records);
  }
  // The n = 100,000 slices start 12,500 apart, one record every 96 samples.
  std::vector<int32_t> expected;
  for (int32_t k = 0; k < 8; ++k) {
    for (int32_t p = 0; p <= 12'500 - 512; p += 96) expected.push_back(12'500 * k + p);
  }
  EXPECT_EQ(FirstDifference(Offsets(), expected), "");
}

// The eight workers run side by side, yet each record has its place in advance: slice after
// slice, in the order of their offsets. Two builds of one voice are the same byte for byte.
TEST_F(DatabaseBuild, RecordsLieInOffsetOrderSoTwoBuildsAreIdentical) {
  const int32_t n = 800'000;  // slices of 100,000: long enough for the workers to overlap
  const int32_t perSlice = (100'000 - 512) / 96 + 1;
  TVSampleCount = n;
  FillSpeechLike(TVSamples, n);
  mb_sub_017();
  ASSERT_EQ(TVSpectraCount, 8 * perSlice);
  std::vector<int32_t> expected;
  for (int32_t k = 0; k < 8; ++k) {
    for (int32_t i = 0; i < perSlice; ++i) expected.push_back(100'000 * k + 96 * i);
  }
  EXPECT_EQ(FirstDifference(Offsets(), expected), "");

  const std::vector<SpectrumRecord> first(TVSpectra, TVSpectra + TVSpectraCount);
  TVSpectraCount = 0;
  mb_sub_017();
  ASSERT_EQ(TVSpectraCount, static_cast<int32_t>(first.size()));
  EXPECT_EQ(0, std::memcmp(first.data(), TVSpectra, first.size() * sizeof(SpectrumRecord)));
}

// Each record is written whole: its reserved words are zero, whatever an earlier database left
// in the buffer (the records are stored byte for byte).
TEST_F(DatabaseBuild, RecordsHoldBothFramesCutAtTheirSlice) {
  const int32_t n = 4104;  // slices of 513 samples
  TVSampleCount = n;
  FillSpeechLike(TVSamples, n);
  std::fill_n(reinterpret_cast<uint8_t*>(TVSpectra), 8 * sizeof(SpectrumRecord), uint8_t{0xAB});
  mb_sub_017();
  ASSERT_EQ(TVSpectraCount, 8);
  EXPECT_EQ(Offsets(), (std::vector<int32_t>{0, 513, 1026, 1539, 2052, 2565, 3078, 3591}));
  auto work = std::make_unique<oracle::FrameWork>();
  for (int32_t r = 0; r < 8; ++r) {
    const SpectrumRecord& record = TVSpectra[r];
    SpectrumRecord expected{};
    // The second frame holds one real sample, then zeros: the next slice is not read.
    oracle::GetFrameBands(TVSamples + record.sampleOffset, 513, expected, 0, *work);
    oracle::GetFrameBands(TVSamples + record.sampleOffset + 512, 1, expected, 1, *work);
    expected.sampleOffset = record.sampleOffset;
    EXPECT_EQ(record.bandCount, kBandsPerFrame);
    EXPECT_EQ(0, std::memcmp(&expected, &record, sizeof record)) << "record " << r;
  }
}

TEST_F(DatabaseBuild, WorkerZeroReportsItsOwnPosition) {
  TVSampleCount = 8000;  // slices of 1000: six records each, p = 0 … 480
  FillSpeechLike(TVSamples, 8000);
  mb_sub_017();
  EXPECT_EQ(TVSpectraCount, 48);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 100},  {19, 100}, {39, 100},
                                                             {59, 100}, {79, 100}, {99, 100}};
  EXPECT_EQ(recorder.Of(kWorkerTag), expected);
}

TEST_F(DatabaseBuild, ASliceOf512SamplesIsWholeAtItsOnlyRecord) {
  TVSampleCount = 4096;
  FillSpeechLike(TVSamples, 4096);
  mb_sub_017();
  EXPECT_EQ(TVSpectraCount, 8);
  EXPECT_EQ(recorder.Of(kWorkerTag), (std::vector<std::pair<int32_t, int32_t>>{{100, 100}}));
}

TEST_F(DatabaseBuild, MeanLevelIsTheTruncatedMeanOfTheSliceMeans) {
  // Slices of 1000; each slice's mean covers its first 489 samples.
  TVSampleCount = 8000;
  for (int32_t k = 0; k < 8; ++k) {
    std::fill_n(TVSamples + 1000 * k, 1000, int16_t(k % 2 == 0 ? 100 : -100));
  }
  TVSamples[7000] = -100 - 489 * 7;  // the last slice's mean becomes 107
  TVSamples[7489 + 1] = 30000;       // past the summed span: no effect
  mb_sub_017();
  EXPECT_EQ(TVMeanLevel, 100);

  TVSpectraCount = 0;
  TVSampleCount = 4095;  // no records and no summed samples
  mb_sub_017();
  EXPECT_EQ(TVSpectraCount, 0);
  EXPECT_EQ(TVMeanLevel, 0);
}

TEST_F(DatabaseBuild, BuildRunsTheStepsAndRefusesASecondTime) {
  const int32_t n = 200'000;
  TVSampleCount = n;
  FillSpeechLike(TVSamples, n);
  ASSERT_TRUE(mb_sub_046(true, true));
  EXPECT_EQ(TVSpectraCount, 8 * ((25'000 - 512) / 96 + 1));
  EXPECT_EQ(TVSamples[132'299], 0);  // shaped: lead-in silence
  EXPECT_NE(TVFilteredSamples[150'000], 0);

  const auto reports = recorder.All();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(std::get<2>(reports.front()), "MB_TV_HighPass_ProgressCallBackProc");
  EXPECT_EQ(reports.back(), test::Report(100, 100, "MB_TV_HighPass_ProgressCallBackProc"));
  EXPECT_EQ(recorder.Of(kWorkerTag).back().first, 100);

  const int32_t count = TVSpectraCount;
  const int16_t first = TVSamples[150'000];
  recorder.Reset();
  EXPECT_FALSE(mb_sub_046(true, true));
  EXPECT_EQ(TVSpectraCount, count);
  EXPECT_EQ(TVSamples[150'000], first);
  EXPECT_TRUE(recorder.All().empty());
}

TEST_F(DatabaseBuild, ARecordingTooShortForAnyRecordStillBuilds) {
  TVSampleCount = 3000;
  FillSpeechLike(TVSamples, 3000);
  TVMeanLevel = 55;
  EXPECT_TRUE(mb_sub_046(true, true));
  EXPECT_EQ(TVSpectraCount, 0);
  EXPECT_EQ(TVMeanLevel, 0);
  EXPECT_EQ(recorder.All().back(), test::Report(100, 100, "MB_TV_HighPass_ProgressCallBackProc"));
}

TEST_F(DatabaseBuild, AWorkerThatCannotStartFailsTheBuildCleanly) {
  TVSampleCount = 100'000;
  FillSpeechLike(TVSamples, 100'000);
  MB_TV_FailWorkerStartForTesting(3);
  EXPECT_FALSE(mb_sub_046(true, true));
  EXPECT_EQ(TVSpectraCount, 0);
  MB_TV_FailWorkerStartForTesting(-1);
  EXPECT_TRUE(mb_sub_046(true, true));
}

}  // namespace
}  // namespace mb
