/*
 * Pins the engine's high-pass and low-pass filters to exact numbers: the quantised high-pass
 * kernels for cutoffs 50 and 5600, impulse and constant responses, saturation, progress reports,
 * and the wrapper calls that filter SVSamples and TVSamples in place. Outputs start filled with
 * kUntouched, so each test can count the samples a filter did or did not write. Progress is
 * collected into a global vector through a plain function and cleared before each run. The wrapper
 * test sets the engine's global sample counts directly and puts them back to zero at the end.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/dsp/high_pass.h"
#include "engine/dsp/low_pass.h"
#include "mimicbox/mb_engine.h"
#include "tests/support/progress_recorder.h"

namespace mb {
namespace {

// Sentinel fill: any sample still 12345 afterwards was not written by the filter.
constexpr int16_t kUntouched = 12345;

// Holds kKernelTaps taps; the checks below index up to 256, so there are at least 257.
std::vector<int32_t> HighPassKernel(int32_t cutoff) {
  std::vector<int32_t> c(kKernelTaps);
  MB_DesignHighPassKernel(cutoff, c.data());
  return c;
}

TEST(HighPassKernel, QuantisedKernelsOfTheEngineCutoffs) {
  const auto c50 = HighPassKernel(50);
  // The centre tap is 128 with equal neighbours. The taps sum to 110, small next to the centre's
  // 8114.
  EXPECT_EQ(c50[128], 8114);
  EXPECT_EQ(c50[127], -77);
  EXPECT_EQ(c50[129], -77);
  EXPECT_EQ(std::accumulate(c50.begin(), c50.end(), 0), 110);

  const auto c5600 = HighPassKernel(5600);
  const std::vector<int32_t> centre = {32, -589, -1302, -1866, 6111, -1866, -1302, -589, 32};
  EXPECT_EQ(std::vector<int32_t>(c5600.begin() + 124, c5600.begin() + 133), centre);
  EXPECT_EQ(std::accumulate(c5600.begin(), c5600.end(), 0), 7);

  // Taps 0, 1, 255 and 256 are zero for both cutoffs.
  for (const auto& c : {c50, c5600}) {
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[255], 0);
    EXPECT_EQ(c[256], 0);
  }
}

TEST(HighPass, ImpulseGivesTheKernelAndConstantLeavesTheQuantisationResidue) {
  std::vector<int16_t> impulse(600, 0);
  impulse[0] = 8192;
  std::vector<int16_t> out(600, kUntouched);
  MB_HighPass(impulse.data(), 600, out.data(), 50, nullptr);
  const auto c = HighPassKernel(50);
  // Output k equals tap k. With 8192 in, each output is c[k]·8192 brought back to the tap's own
  // scale.
  for (int k = 0; k < 256; ++k) ASSERT_EQ(out[k], c[k]) << k;
  // From output 256 on, the impulse has left the 256-tap window, so only zeros remain.
  for (int k = 256; k < 600; ++k) ASSERT_EQ(out[k], 0) << k;
  EXPECT_EQ(out[128], 8114);

  std::vector<int16_t> constant(2000, 1000);
  std::vector<int16_t> residue(2000, kUntouched);
  MB_HighPass(constant.data(), 2000, residue.data(), 50, nullptr);
  // A constant 1000 gives 1000·110/8192 ≈ 13.4, which lands on 13. Outputs before 255 see only
  // part of the constant.
  for (int k = 255; k < 2000; ++k) ASSERT_EQ(residue[k], 13) << k;
}

TEST(HighPass, ShortInputWritesNothingAndFullScaleSaturates) {
  std::vector<int16_t> in(255, 1000);
  std::vector<int16_t> out(255, kUntouched);
  MB_HighPass(in.data(), 255, out.data(), 50, nullptr);
  // 255 samples is one short of the 256 the filter needs, so every output keeps the sentinel.
  EXPECT_EQ(out, std::vector<int16_t>(255, kUntouched));

  // Full scale with the signs of the kernel, time-reversed, drives one output past 16 bits.
  const auto c = HighPassKernel(50);
  for (int sign : {1, -1}) {
    std::vector<int16_t> square(400, 0);
    // Each input in the window gets full scale with the sign of the tap that meets it: output 300
    // pairs tap k with input 300 − k, so all 256 products add the same way.
    for (int k = 0; k < 256; ++k) square[300 - k] = (c[k] >= 0) == (sign > 0) ? 32767 : -32768;
    std::vector<int16_t> filtered(400);
    MB_HighPass(square.data(), 400, filtered.data(), 50, nullptr);
    // The sum overflows 16 bits and is clamped to the extreme, not wrapped.
    EXPECT_EQ(filtered[300], sign > 0 ? 32767 : -32768);
  }
}

// Returns the pairs (n, total) for every n from `from` to `to` inclusive.
std::vector<std::pair<int32_t, int32_t>> Range(int32_t from, int32_t to, int32_t total) {
  std::vector<std::pair<int32_t, int32_t>> r;
  for (int32_t n = from; n <= to; ++n) r.emplace_back(n, total);
  return r;
}

// Global so that Collect, a plain function pointer, can record into it; each case clears it first.
std::vector<std::pair<int32_t, int32_t>> reports;
void Collect(int32_t done, int32_t total) { reports.emplace_back(done, total); }

// For 5000 samples the reports are 1024, 2048 and 3072, then every n from 3976 to 4999, always
// with total 4999. For 300 they are 256 to 299, and 256 samples give none.
TEST(HighPass, ProgressEvery1024AndForEachOfTheLast1024) {
  struct Case {
    int32_t count;
    std::vector<std::pair<int32_t, int32_t>> expected;
  };
  auto tail5000 = Range(3976, 4999, 4999);
  tail5000.insert(tail5000.begin(), {{1024, 4999}, {2048, 4999}, {3072, 4999}});
  const std::vector<Case> cases = {{256, {}}, {300, Range(256, 299, 299)}, {5000, tail5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<int16_t> in(c.count, 100);
    std::vector<int16_t> out(c.count, kUntouched);
    reports.clear();
    MB_HighPass(in.data(), c.count, out.data(), 50, Collect);
    EXPECT_EQ(reports, c.expected);
    // Every output is written for all three lengths, including 256, which reports nothing.
    EXPECT_EQ(std::count(out.begin(), out.end(), kUntouched), 0);
  }
}

TEST(HighPass, WrappersFilterInPlaceAndSilenceShortVoices) {
  test::ProgressRecorder recorder;
  // Sets the engine's globals directly: 200 source samples, fewer than the 256 a filter needs.
  SVSampleCount = 200;
  std::fill_n(SVSamples, 200, int16_t{3000});
  mb_sub_007();
  // A voice too short to filter is zeroed instead, with no progress report.
  EXPECT_EQ(std::count(SVSamples, SVSamples + 200, 0), 200);
  EXPECT_TRUE(recorder.All().empty());

  TVSampleCount = 1500;
  std::fill_n(TVSamples, 1500, int16_t{1000});
  mb_sub_016();
  // The last sample settles at 13, the same residue a constant 1000 left through the 50 Hz kernel.
  EXPECT_EQ(TVSamples[1499], 13);
  const auto tv = recorder.Of("MB_TV_HighPass_ProgressCallBackProc");
  EXPECT_EQ(tv, Range(476, 1499, 1499));  // the last 1024; no multiple of 1024 before them

  SVSampleCount = 300;
  mb_sub_007();
  EXPECT_EQ(recorder.Of("MB_SV_HighPass_ProgressCallBackProc"), Range(256, 299, 299));
  // Resetting the counts leaves later tests with empty voices.
  SVSampleCount = 0;
  TVSampleCount = 0;
}

TEST(LowPass, KernelConstantsClampAndImpulse) {
  double h[kKernelTaps];
  MB_DesignLowPassKernel(h);
  EXPECT_NEAR(h[128], 0.24490, 1e-5);
  EXPECT_NEAR(h[127], 0.22139, 1e-5);
  EXPECT_EQ(h[127], h[129]);

  struct Case {
    int16_t level;
    int16_t settled;
  };
  // A level of 10000 settles unchanged, while full scale 32767 settles at 32750, below its input.
  for (const Case c : {Case{10000, 10000}, Case{32767, 32750}}) {
    std::vector<int16_t> in(700, c.level);
    std::vector<int16_t> out(700, kUntouched);
    MB_TV_LowPass(in.data(), 700, out.data());
    for (int n = 255; n < 700; ++n) ASSERT_EQ(out[n], c.settled) << n;
    EXPECT_LT(out[100], out[200]);  // rising before
  }

  std::vector<int16_t> impulse(700, 0);
  impulse[0] = 10000;
  std::vector<int16_t> out(700, kUntouched);
  MB_TV_LowPass(impulse.data(), 700, out.data());
  // The centre tap lines up with output 128, as in the high pass.
  EXPECT_EQ(out[128], 2448);
  EXPECT_EQ(out[0], 0);
  for (int n = 256; n < 700; ++n) ASSERT_EQ(out[n], 0) << n;
}

TEST(LowPass, WritesExactlyCountSamplesFrom256On) {
  for (int32_t count : {255, 256}) {
    std::vector<int16_t> in(count, 500);
    std::vector<int16_t> out(count + 1, kUntouched);
    MB_TV_LowPass(in.data(), count, out.data());
    // For 255 the filter writes nothing, leaving 255 sentinels plus the spare; for 256 it writes
    // all 256, and only the spare past the end remains.
    EXPECT_EQ(std::count(out.begin(), out.end(), kUntouched), count == 255 ? 256 : 1);
  }
}

}  // namespace
}  // namespace mb
