// The vectorised frame analysis against the literal reference, at every instruction-set level
// this processor offers (the portable one always).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/analysis/frame_spectrum.h"
#include "engine/dsp/simd_level.h"
#include "tests/analysis/oracle/frame_oracle.h"
#include "tests/support/signals.h"
#include "tests/dsp/simd_levels.h"
#include "tests/support/engine_reset.h"

namespace mb {
namespace {


// Each test ends by resetting the engine state, since ExpectIdentical forces the instruction-set
// level through MB_SetSimdLevelForTesting.
class FrameKernel : public ::testing::Test {
 protected:
  void TearDown() override { test::ResetEngineState(); }

  // Every frame of `samples` starting at each of `starts`, with `available` counted from there.
  void ExpectIdentical(const test::Signal& signal,
                       const std::vector<std::pair<int32_t, int32_t>>& frames) {
    // Both work areas live on the heap (the reference one alone holds 72 KB of arrays) and are
    // reused across every frame and level, so a result that depended on what an earlier call left
    // in them would show up as a difference.
    auto reference = std::make_unique<oracle::FrameWork>();
    auto work = std::make_unique<FrameWork>();
    for (auto [start, available] : frames) {
      SpectrumRecord expected{};
      // The reference runs once per frame, at half 1, and each level's result is then held against
      // it.
      oracle::GetFrameBands(signal.samples.data() + start, available, expected, 1, *reference);
      for (SimdLevel level : test::SupportedLevels()) {
        MB_SetSimdLevelForTesting(level);
        SpectrumRecord actual{};
        MB_GetFrameBands(signal.samples.data() + start, available, actual, 1, *work);
        // The powers behind the bands, bit for bit: the truncated bands alone would hide a
        // last-bit difference almost always.
        double powers[kBandBins];
        MB_FrameBinPowersForTesting(*work, powers);
        for (int32_t k = 0; k < kBandBins; ++k) {
          // The reference power is rebuilt from the oracle's transform output the same way its
          // magnitude step forms it before the square root, and compared as exact doubles.
          const double power = reference->outImag[k] * reference->outImag[k] +
                               reference->outReal[k] * reference->outReal[k];
          ASSERT_EQ(powers[k], power) << signal.name << ", frame at " << start << ", bin " << k
                                      << ", level " << static_cast<int>(level);
        }
        // Only the kBandsPerFrame words of half 1 are compared; the rest of the record is not
        // looked at here.
        ASSERT_EQ(std::vector<uint16_t>(actual.bands + kHalfStride,
                                        actual.bands + kHalfStride + kBandsPerFrame),
                  std::vector<uint16_t>(expected.bands + kHalfStride,
                                        expected.bands + kHalfStride + kBandsPerFrame))
            << signal.name << ", frame at " << start << ", available " << available << ", level "
            << static_cast<int>(level);
      }
    }
  }
};

TEST_F(FrameKernel, EqualsTheReferenceOnRandomSpeechLikeAndExtremeFrames) {
  for (const test::Signal& signal : test::ComparisonSignals(48'000)) {
    std::vector<std::pair<int32_t, int32_t>> frames;
    // A step of 2720 leaves 672 samples between frames: starts 0, 2720, …, 43,520, which is
    // seventeen frames per signal.
    for (int32_t start = 0; start + 2048 <= 48'000; start += 2048 + 96 * 7)
      frames.emplace_back(start, 2048);
    ExpectIdentical(signal, frames);
  }
}

TEST_F(FrameKernel, EqualsTheReferenceOnFramesCutShort) {
  const test::Signal speech{"speech-like", test::SpeechLikeSamples(30'000, 3)};
  // Every start is 20,000 in 30,000 samples. Available 0 leaves the whole frame as padding, and
  // 2049 and 9999 go past the frame length.
  ExpectIdentical(speech, {{20'000, 0},
                           {20'000, 1},
                           {20'000, 513},
                           {20'000, 1000},
                           {20'000, 2047},
                           {20'000, 2049},
                           {20'000, 9999}});
}

TEST_F(FrameKernel, EqualsTheReferenceOnManySpeechLikeFrames) {
  const test::Signal speech{"speech-like", test::SpeechLikeSamples(400'000, 4)};
  std::vector<std::pair<int32_t, int32_t>> frames;
  // A step of 1111 gives 359 frames, and because it is odd the start moves through both even and
  // odd sample offsets.
  for (int32_t start = 0; start + 2048 <= 400'000; start += 1111) frames.emplace_back(start, 2048);
  ExpectIdentical(speech, frames);
}

}  // namespace
}  // namespace mb
