/*
 * Checks MB_GetFrameBands directly on frames built from formulas: known band values for constants,
 * an alternating signal and a bin-centred sine, saturation at full scale, zero padding from
 * `available` on, and which words of the record a call touches. Frame builds a kFrameSamples-long
 * frame from a per-sample function, and Analyse runs it with a fresh work area at half 0 unless
 * told otherwise.
 */
#include "engine/analysis/frame_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace mb {
namespace {

std::vector<int16_t> Frame(const std::function<int16_t(int32_t)>& sample) {
  std::vector<int16_t> frame(kFrameSamples);
  for (int32_t j = 0; j < kFrameSamples; ++j) frame[j] = sample(j);
  return frame;
}

SpectrumRecord Analyse(const std::vector<int16_t>& frame, int32_t available, int32_t half = 0) {
  auto work = std::make_unique<FrameWork>();
  SpectrumRecord record{};
  MB_GetFrameBands(frame.data(), available, record, half, *work);
  return record;
}

struct BandCase {
  const char* name;
  std::function<int16_t(int32_t)> sample;
  std::vector<std::pair<int32_t, uint16_t>> nonZeroBands;  // every other band is 0
};

// Traced through the reference: the window sums to 0.54·2048 − 0.46 = 1105.46, so a constant 100
// gives 110,546 in bin 0, and 110,546 / 256 truncates to 431. Bin 1 picks up about 0.23·2048·100,
// hence 184. The alternating frame puts the same 4318 at bin 1024, which only the last band, index
// 563, covers.
TEST(FrameSpectrum, KnownFramesGiveTheirBands) {
  const std::vector<BandCase> cases = {
      {"silence", [](int32_t) { return int16_t{0}; }, {}},
      {"constant 100", [](int32_t) { return int16_t{100}; }, {{0, 431}, {1, 184}}},
      {"constant 1000", [](int32_t) { return int16_t{1000}; }, {{0, 4318}, {1, 1840}}},
      {"alternating 1000: the bin-1024 peak in the band reaching past it",
       [](int32_t j) { return int16_t(j % 2 == 0 ? 1000 : -1000); },
       {{563, 4318}}},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SpectrumRecord record = Analyse(Frame(c.sample), kFrameSamples);
    EXPECT_EQ(record.bandCount, kBandsPerFrame);
    std::vector<uint16_t> expected(kBandsPerFrame, 0);
    for (auto [band, value] : c.nonZeroBands) expected[band] = value;
    EXPECT_EQ(std::vector<uint16_t>(record.bands, record.bands + kBandsPerFrame), expected);
  }
}

TEST(FrameSpectrum, FullScaleSaturatesAndABinCentredSineShowsItsNeighbours) {
  // Constant 32767 would give about 141,500 in bin 0, so the value is clamped to 65535. The sine's
  // bin 100 is about half of 10000·1105.46/256, and its neighbours are the window's side lobes.
  EXPECT_EQ(Analyse(Frame([](int32_t) { return int16_t{32767}; }), kFrameSamples).bands[0], 65535);

  const auto sine = Frame([](int32_t j) {
    return static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * 100 * j / 2048.0)));
  });
  const SpectrumRecord record = Analyse(sine, kFrameSamples);
  EXPECT_EQ(record.bands[100], 21590);
  EXPECT_EQ(record.bands[99], 9202);
  EXPECT_EQ(record.bands[101], 9202);
}

TEST(FrameSpectrum, SamplesFromAvailableOnAreZeros) {
  const auto constant = Frame([](int32_t) { return int16_t{1000}; });
  auto truncated = constant;
  std::fill(truncated.begin() + 1000, truncated.end(), int16_t{0});
  // Passing available 1000 must equal zeroing samples 1000 on and passing the whole frame.
  const SpectrumRecord a = Analyse(constant, 1000);
  const SpectrumRecord b = Analyse(truncated, kFrameSamples);
  EXPECT_EQ(std::vector<uint16_t>(a.bands, a.bands + kBandsPerFrame),
            std::vector<uint16_t>(b.bands, b.bands + kBandsPerFrame));
  // The zero-padded frame differs from the whole one.
  EXPECT_NE(a.bands[0], Analyse(constant, kFrameSamples).bands[0]);
}

TEST(FrameSpectrum, WritesOnlyItsHalfAndTheBandCount) {
  const auto frame = Frame([](int32_t j) { return int16_t(j * 7 % 2001 - 1000); });
  auto work = std::make_unique<FrameWork>();
  SpectrumRecord record;
  // 0xBEEF marks every word, so any word the call writes outside half 1 shows up as a changed
  // value.
  std::fill(std::begin(record.bands), std::end(record.bands), uint16_t{0xBEEF});
  record.reserved = 0x1234;
  record.sampleOffset = -5;
  MB_GetFrameBands(frame.data(), kFrameSamples, record, 1, *work);
  for (int32_t w = 0; w < kHalfStride; ++w) ASSERT_EQ(record.bands[w], 0xBEEF) << w;
  for (int32_t w = kHalfStride + kBandsPerFrame; w < 2 * kHalfStride; ++w)
    ASSERT_EQ(record.bands[w], 0xBEEF) << w;
  EXPECT_NE(record.bands[kHalfStride], 0xBEEF);
  EXPECT_EQ(record.bandCount, kBandsPerFrame);
  EXPECT_EQ(record.reserved, 0x1234);
  EXPECT_EQ(record.sampleOffset, -5);

  // Rerunning at half 0 on a copy, with the same work area, must put half 1's bands at the start,
  // so the values do not depend on the half.
  SpectrumRecord first = record;
  MB_GetFrameBands(frame.data(), kFrameSamples, first, 0, *work);
  EXPECT_TRUE(std::equal(first.bands, first.bands + kBandsPerFrame, record.bands + kHalfStride));
}

}  // namespace
}  // namespace mb
