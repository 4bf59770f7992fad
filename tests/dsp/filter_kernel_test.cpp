// The vectorised filters against their literal references at every instruction-set level this
// processor offers (the portable one always), with and without progress reports.
#include <gtest/gtest.h>

#include <vector>

#include "engine/dsp/high_pass.h"
#include "engine/dsp/low_pass.h"
#include "engine/dsp/simd_level.h"
#include "tests/support/signals.h"
#include "tests/dsp/oracle/filter_oracle.h"
#include "tests/dsp/simd_levels.h"
#include "tests/support/engine_reset.h"

namespace mb {
namespace {


// A callback with no effect, so the kernels run their reporting path without changing anything
// observable.
void IgnoreProgress(int32_t, int32_t) {}

// test::ResetEngineState runs after every test, because each test here changes the SIMD level with
// MB_SetSimdLevelForTesting.
class FilterKernels : public ::testing::Test {
 protected:
  void TearDown() override { test::ResetEngineState(); }
};

TEST_F(FilterKernels, HighPassEqualsTheReference) {
  // 12345 is odd, so no power-of-two vector width divides it and every level has a leftover tail
  // to handle.
  constexpr int32_t kCount = 12'345;
  for (const test::Signal& signal : test::ComparisonSignals(kCount)) {
    for (int32_t cutoff : {50, 5600, 1000, 12000}) {
      // The reference output is computed once per signal and cutoff, then compared at every level
      // and progress mode.
      std::vector<int16_t> expected(kCount);
      oracle::HighPass(signal.samples.data(), kCount, expected.data(), cutoff);
      for (SimdLevel level : test::SupportedLevels()) {
        MB_SetSimdLevelForTesting(level);
        for (MB_HighPassProgress progress : {MB_HighPassProgress{nullptr}, &IgnoreProgress}) {
          // Filled with 1 rather than 0, so any output sample the kernel fails to write shows up
          // as a mismatch.
          std::vector<int16_t> actual(kCount, 1);
          MB_HighPass(signal.samples.data(), kCount, actual.data(), cutoff, progress);
          // ASSERT stops at the first mismatch, and the message names the signal, cutoff, level
          // and whether progress was reported.
          ASSERT_EQ(actual, expected) << signal.name << ", " << cutoff << " Hz, level "
                                      << static_cast<int>(level) << (progress ? ", reporting" : "");
        }
      }
    }
  }
}

TEST_F(FilterKernels, LowPassEqualsTheReference) {
  // 256 is the shortest length the low pass writes, 300 adds a short tail, and 12345 a long one.
  for (int32_t count : {256, 300, 12'345}) {
    for (const test::Signal& signal : test::ComparisonSignals(count)) {
      std::vector<int16_t> expected(count);
      oracle::LowPass(signal.samples.data(), count, expected.data());
      for (SimdLevel level : test::SupportedLevels()) {
        MB_SetSimdLevelForTesting(level);
        std::vector<int16_t> actual(count, 1);
        MB_TV_LowPass(signal.samples.data(), count, actual.data());
        ASSERT_EQ(actual, expected)
            << signal.name << ", " << count << " samples, level " << static_cast<int>(level);
      }
    }
  }
}

}  // namespace
}  // namespace mb
