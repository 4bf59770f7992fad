/*
 * Checks MB_NormaliseLevel against fixed cases and against the reference in level_oracle, then the
 * target shaping of the global TVSamples buffer through mb_sub_023 and the levelling through
 * mb_sub_022. The shaping tests set TVSampleCount and fill the buffer directly. The fixture resets
 * the engine state after each test, and its ProgressRecorder shows that shaping reports no
 * progress.
 */
#include "engine/analysis/level.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/analysis/oracle/level_oracle.h"
#include "tests/support/signals.h"
#include "tests/support/engine_reset.h"
#include "tests/support/progress_recorder.h"

namespace mb {
namespace {

TEST(NormaliseLevel, ScalesThePeakTo32000FromTheMinimumOn) {
  struct Case {
    std::vector<int16_t> in;
    int32_t minimumPeak;
    std::vector<int16_t> out;
  };
  const std::vector<Case> cases = {
      {{100, -16000, 16000}, 5000, {200, -32000, 32000}},
      {{-32768, 1000, 0}, 1024, {-32000, 976, 0}},
      {{4999, -100}, 5000, {4999, -100}},   // below the minimum: unchanged
      {{5000, -100}, 5000, {32000, -640}},  // at the minimum: normalised
      {{0, 0}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> samples = c.in;
    MB_NormaliseLevel(samples.data(), static_cast<int32_t>(samples.size()), c.minimumPeak);
    EXPECT_EQ(samples, c.out);
  }
  MB_NormaliseLevel(nullptr, 0, 5000);
}

TEST(NormaliseLevel, EqualsTheReference) {
  for (const test::Signal& signal : test::ComparisonSignals(10'001)) {
    for (int32_t minimumPeak : {0, 1024, 5000}) {
      for (int32_t count : {10'001, 10'000, 3}) {
        std::vector<int16_t> expected(signal.samples.begin(), signal.samples.begin() + count);
        std::vector<int16_t> actual = expected;
        oracle::NormaliseLevel(expected.data(), count, minimumPeak);
        MB_NormaliseLevel(actual.data(), count, minimumPeak);
        ASSERT_EQ(actual, expected)
            << signal.name << ", minimum " << minimumPeak << ", count " << count;
      }
    }
  }
}

class TargetShape : public ::testing::Test {
 protected:
  test::ProgressRecorder recorder;
  void TearDown() override { test::ResetEngineState(); }
};

// With peak 32000 the factor is 1 and the ramp is 0.25 + 0.75·i/n, so at i = 3n/4 it is 0.8125 and
// the sample becomes 26000. Samples 0 to 132,299 are zeroed and the next 128 are faded by i/128,
// which makes 132,300 zero too. At 132,427 the ramped 20011 becomes 20011·127/128 = 19854.66,
// truncated to 19854.
TEST_F(TargetShape, RampSilenceAndFadeIn) {
  const int32_t n = 264'600;
  TVSampleCount = n;
  std::fill_n(TVSamples, n, int16_t{32000});
  mb_sub_023(true, false);
  EXPECT_EQ(TVSamples[3 * n / 4], 26000);  // ramp 0.8125
  EXPECT_EQ(TVSamples[n - 1], 31999);
  for (int32_t i = 0; i <= 132'300; ++i) ASSERT_EQ(TVSamples[i], 0) << i;
  EXPECT_EQ(TVSamples[132'301], 156);
  EXPECT_EQ(TVSamples[132'427], 19854);
  EXPECT_EQ(TVSamples[132'428], 20011);  // one past the fade: the ramp alone
  EXPECT_TRUE(recorder.All().empty());
}

// A peak of exactly 1024 is not above the threshold, so only the silence and the fade apply.
TEST_F(TargetShape, PeakOf1024IsNotRampedButStillSilencedAndFaded) {
  const int32_t n = 200'000;
  TVSampleCount = n;
  std::fill_n(TVSamples, n, int16_t{-1024});
  mb_sub_023(false, false);
  EXPECT_EQ(TVSamples[132'299], 0);
  EXPECT_EQ(TVSamples[132'364], -512);  // 64/128 of the untouched value
  EXPECT_EQ(TVSamples[n - 1], -1024);
}

// With 88,200 samples the silence covers the whole count, and the fade at 132,301 acts on samples
// past it: 5000/128 = 39.06, so 39. A count of 0 skips the ramp but not the silence and fade, and
// 5000·127/128 gives 4960.
TEST_F(TargetShape, ShortRecordingEndsSilentAndPositionsPastTheCountAreWritten) {
  TVSampleCount = 88'200;  // two seconds
  std::fill_n(TVSamples, 140'000, int16_t{5000});
  mb_sub_023(true, true);
  EXPECT_EQ(std::count(TVSamples, TVSamples + 88'200, 0), 88'200);
  EXPECT_EQ(TVSamples[132'299], 0);
  EXPECT_EQ(TVSamples[132'301], 39);  // 1/128 of 5000, beyond the count
  EXPECT_EQ(TVSamples[132'428], 5000);

  TVSampleCount = 0;
  std::fill_n(TVSamples, 140'000, int16_t{5000});
  mb_sub_023(true, true);
  EXPECT_EQ(TVSamples[0], 0);
  EXPECT_EQ(TVSamples[132'427], 4960);
}

TEST_F(TargetShape, EqualsTheReference) {
  for (const test::Signal& signal : test::ComparisonSignals(300'001)) {
    // The whole 300,001-sample buffer is compared, so writes past n must match too.
    for (int32_t n : {300'001, 300'000, 140'000}) {
      std::vector<int16_t> expected(signal.samples.begin(), signal.samples.end());
      oracle::ShapeTarget(expected.data(), n);
      TVSampleCount = n;
      std::copy(signal.samples.begin(), signal.samples.end(), TVSamples);
      mb_sub_023(true, true);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), TVSamples))
          << signal.name << ", n " << n;
    }
  }
}

// With minimum 1024, the value 1023 stays as it is, while 1024 gives a factor of 31.25 and −5
// becomes −156.
TEST_F(TargetShape, LevelExportUsesMinimum1024) {
  TVSampleCount = 2;
  TVSamples[0] = 1023;
  TVSamples[1] = -5;
  mb_sub_022();
  EXPECT_EQ(TVSamples[0], 1023);
  TVSamples[0] = 1024;
  mb_sub_022();
  EXPECT_EQ(TVSamples[0], 32000);
  EXPECT_EQ(TVSamples[1], -156);
}

}  // namespace
}  // namespace mb
