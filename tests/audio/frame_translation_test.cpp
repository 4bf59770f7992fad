// The real-time frame mode's translation of one frame against its rule written plainly: the
// input levelled by the peak of the last 16384 captured samples (minimum 5000), translated
// with the two levelled frames before it as source, the output scaled by min(1.5, 32000 / peak)
// of the last 16384 samples the calculation wrote. Bit for bit, on a synthetic database, over
// loudness that rises, falls below the minimum and jumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/analysis/source_analysis.h"
#include "engine/audio/frame_translation.h"
#include "engine/core/engine_state.h"
#include "engine/synthesis/calculate.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/engine_reset.h"
#include "tests/support/signals.h"
#include "tests/synthesis/synthetic_voice.h"

namespace mb {
namespace {

constexpr int32_t kFrame = 2048;
constexpr int32_t kWindow = 16384;

int16_t Scaled(double x) { return static_cast<int16_t>(std::clamp(x, -32750.0, 32750.0)); }

// The peak of the last kWindow samples of `history` (silence before it).
int32_t LastPeak(const std::vector<int16_t>& history) {
  int32_t peak = 0;
  const size_t from = history.size() > kWindow ? history.size() - kWindow : 0;
  for (size_t i = from; i < history.size(); ++i) peak = std::max(peak, std::abs(int32_t{history[i]}));
  return peak;
}

// The rule, one frame after another from a fresh joining state.
std::vector<int16_t> Oracle(const std::vector<int16_t>& input) {
  MB_ResetJoiningState();
  std::vector<int16_t> captured, levelled(2 * kFrame, 0), written, out;
  for (size_t f = 0; f + kFrame <= input.size(); f += kFrame) {
    captured.insert(captured.end(), input.begin() + f, input.begin() + f + kFrame);
    const int32_t inPeak = LastPeak(captured);
    for (size_t i = f; i < f + kFrame; ++i)
      levelled.push_back(inPeak >= 5000 ? Scaled(input[i] * (32000.0 / inPeak)) : input[i]);
    std::vector<int16_t> source(levelled.end() - 3 * kFrame, levelled.end());
    int32_t records = 0;
    MB_SV_GetSpectra(source.data() + 2 * kFrame, kFrame, SVSpectra, records);
    EXPECT_EQ(records, 1);
    SVSpectra[0].sampleOffset = 2 * kFrame;
    std::vector<int16_t> raw(kFrame, 0);
    int32_t length = 0;
    MB_FV_MatchAndSplice(source.data(), 3 * kFrame, SVSpectra, 1, raw.data(), length);
    written.insert(written.end(), raw.begin(), raw.end());
    const int32_t outPeak = LastPeak(written);
    const double gain = outPeak == 0 ? 1.5 : std::min(1.5, 32000.0 / outPeak);
    for (int16_t x : raw) out.push_back(Scaled(x * gain));
  }
  return out;
}

std::vector<int16_t> Engine(const std::vector<int16_t>& input) {
  MB_ResetJoiningState();
  MB_ResetFrameTranslation();
  std::vector<int16_t> out(input.size());
  for (size_t f = 0; f + kFrame <= input.size(); f += kFrame) MB_TranslateFrame(input.data() + f, out.data() + f);
  return out;
}

TEST(FrameTranslation, LevelsAndTranslatesEachFrameAsItsRuleSays) {
  test::Reports::Get().Attach();
  test::ResetEngineState();
  test::FillSyntheticDatabase(6000, 3);
  CalcQuality.store(1);
  // Loud, then below the minimum peak for longer than the window, then a jump: each frame's
  // levels come from the window, not from the frame.
  std::vector<int16_t> input = test::SpeechLikeSamples(40 * kFrame, 7);
  const double loudness[] = {0.9, 0.9, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 1.0, 0.4, 0.4, 0.3};
  for (size_t i = 0; i < input.size(); ++i) {
    const size_t stretch = std::min(i / (3 * kFrame), std::size(loudness) - 1);
    input[i] = static_cast<int16_t>(input[i] * loudness[stretch]);
  }
  const std::vector<int16_t> expected = Oracle(input);
  const std::vector<int16_t> got = Engine(input);
  ASSERT_EQ(got.size(), expected.size());
  size_t differ = 0;
  while (differ < got.size() && got[differ] == expected[differ]) ++differ;
  EXPECT_EQ(differ, got.size()) << "first difference at sample " << differ << " (frame " << differ / kFrame << ")";
  EXPECT_GT(std::count_if(got.begin(), got.end(), [](int16_t s) { return std::abs(s) > 1000; }), 1000)
      << "the translation is (nearly) silent: the comparison shows nothing";
  test::ResetEngineState();
}

}  // namespace
}  // namespace mb
