/*
 * Turns a chosen target record into an output fragment and splices it on. The fragment is cut from
 * TVFilteredSamples and may be mixed with the source's high band. Its first kCrossfadeSamples are
 * then faded in over PreviousTail, which each append refreshes for the next call. Level is set
 * afterwards by scaling against a peak, either this output's own or one that is passed in.
 */
#include "engine/synthesis/fragment.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "engine/analysis/level.h"
#include "engine/core/engine_state.h"

namespace mb {

namespace {

constexpr float kTargetWeight = 0.65f;
constexpr float kHighBandWeight = 1.0f - kTargetWeight;  // 0.35000002f, as single precision gives
static_assert(std::bit_cast<uint32_t>(kTargetWeight) == 0x3F266666u);
static_assert(std::bit_cast<uint32_t>(kHighBandWeight) == 0x3EB33334u);

// At step l the fragment weighs l / kCrossfadeSamples and the old tail the rest, so the weight
// goes from 0 up to just under 1 across the crossfade.
constexpr double kFadeStep = 1.0 / kCrossfadeSamples;
constexpr int32_t kAppendSamples = kFrameSamples;  // a matched record adds one frame's length
constexpr double kMaximumGain = 1.5;

}  // namespace

int16_t MB_ClampToSample(double value) {
  return static_cast<int16_t>(std::clamp(value, kSampleClampLow, kSampleClampHigh));
}

void MB_FV_CutFragment(int32_t targetOffset, int16_t* fragment) {
  for (int32_t i = 0; i < kFragmentSamples; ++i) {
    const int64_t position = static_cast<int64_t>(targetOffset) + i;
    fragment[i] = position >= 0 && position < TVSampleCount ? TVFilteredSamples[position] : 0;
  }
}

void MB_FV_MixHighBand(const int16_t* highBand, int32_t available, int16_t* fragment) {
  for (int32_t i = 0; i < kFragmentSamples; ++i) {
    const int16_t band = i < available ? highBand[i] : 0;
    const float x = static_cast<float>(band) * kHighBandWeight +
                    static_cast<float>(fragment[i]) * kTargetWeight;
    fragment[i] = MB_ClampToSample(static_cast<double>(x));
  }
}

void MB_FV_AppendFragment(const int16_t* fragment, int16_t* output, int32_t& outputLength) {
  // Both loops stop at kOutputLimit, so a fragment can be cut short, while PreviousTail is still
  // refreshed in full.
  for (int32_t l = 0; l < kCrossfadeSamples && outputLength < kOutputLimit; ++l) {
    const double w = l * kFadeStep;
    const double y = PreviousTail[l] * (1.0 - w) + fragment[l] * (w + 0.0);
    output[outputLength++] = MB_ClampToSample(y);
  }
  for (int32_t l = kCrossfadeSamples; l < kAppendSamples && outputLength < kOutputLimit; ++l)
    output[outputLength++] = fragment[l];
  // The tail kept is the fragment's samples from kAppendSamples on, past everything appended, so
  // the next fragment fades from where this one left off.
  std::copy_n(fragment + kAppendSamples, kCrossfadeSamples, PreviousTail);
}

void MB_FV_NormaliseOutput(int16_t* output, int32_t length) {
  if (length < 1) return;
  int32_t peak = 0;
  // Taken as int32_t so that −32768 becomes 32768 instead of overflowing int16_t.
  for (int32_t i = 0; i < length; ++i) peak = std::max(peak, std::abs(int32_t{output[i]}));
  MB_FV_ScaleOutput(output, length, peak);
}

void MB_FV_ScaleOutput(int16_t* output, int32_t length, int32_t peak) {
  // Silent output gets the full 1.5, which leaves its zeros unchanged; otherwise quiet output is
  // raised by at most 1.5 and loud output is lowered toward kNormalisedPeak.
  const double gain = peak == 0 ? kMaximumGain : std::min(kMaximumGain, kNormalisedPeak / peak);
  for (int32_t i = 0; i < length; ++i) output[i] = MB_ClampToSample(output[i] * gain);
}

}  // namespace mb
