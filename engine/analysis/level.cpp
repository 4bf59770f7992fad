#include "engine/analysis/level.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"

namespace mb {

namespace {

constexpr double kNormalisedPeak = 32000.0;
constexpr int32_t kTVMinimumPeak = 1024;
constexpr int32_t kLeadInSilence = 132'300;  // three seconds
constexpr int32_t kFadeInLength = 128;

// Largest |sample|; -32768 counts as 32768.
int32_t Peak(const int16_t* samples, int32_t count) {
  int32_t peak = 0;
  for (int32_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int32_t{samples[i]}));
  return peak;
}

int16_t ClampToSample(double x) {
  return static_cast<int16_t>(std::clamp(x, kSampleClampLow, kSampleClampHigh));
}

}  // namespace

void MB_NormaliseLevel(int16_t* samples, int32_t count, int32_t minimumPeak) {
  const int32_t peak = Peak(samples, count);
  if (peak < minimumPeak || peak == 0) return;
  const double factor = kNormalisedPeak / peak;
  for (int32_t i = 0; i < count; ++i) samples[i] = ClampToSample(samples[i] * factor);
}

void MB_TV_Level() { MB_NormaliseLevel(TVSamples, TVSampleCount, kTVMinimumPeak); }

void MB_TV_Shape(bool, bool) {
  const int32_t n = TVSampleCount;
  if (n > 0) {
    const int32_t peak = Peak(TVSamples, n);
    if (peak > kTVMinimumPeak) {
      const double factor = kNormalisedPeak / peak;
      for (int32_t i = 0; i < n; ++i) {
        const double ramp = (static_cast<double>(i) / static_cast<double>(n)) * 0.75 + 0.25;
        TVSamples[i] = ClampToSample(ramp * (TVSamples[i] * factor));
      }
    }
  }
  // Buffer positions, not valid samples: the capacity always holds them.
  std::fill_n(TVSamples, kLeadInSilence, int16_t{0});
  for (int32_t i = 0; i < kFadeInLength; ++i) {
    int16_t& sample = TVSamples[kLeadInSilence + i];
    sample = static_cast<int16_t>((i * 0.0078125) * sample);
  }
}

}  // namespace mb
