#include "engine/analysis/level.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"

namespace mb {

namespace {

constexpr int32_t kLeadInSilence = 132'300;  // three seconds
constexpr int32_t kFadeInLength = 128;

// Vectors of the baseline instruction set: two doubles, two or four integers.
typedef double V2 __attribute__((vector_size(16)));
typedef int32_t I2 __attribute__((vector_size(8)));
typedef int16_t S2 __attribute__((vector_size(4)));
typedef int32_t I4 __attribute__((vector_size(16)));
typedef int16_t S4 __attribute__((vector_size(8)));

// Largest |sample|; -32768 counts as 32768.
int32_t Peak(const int16_t* samples, int32_t count) {
  I4 peaks = {};
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    S4 s;
    std::memcpy(&s, samples + i, sizeof s);
    const I4 x = __builtin_convertvector(s, I4);
    const I4 magnitude = x < 0 ? -x : x;
    peaks = magnitude > peaks ? magnitude : peaks;
  }
  int32_t peak = std::max({peaks[0], peaks[1], peaks[2], peaks[3]});
  for (; i < count; ++i) peak = std::max(peak, std::abs(int32_t{samples[i]}));
  return peak;
}

double Clamp(double x) { return std::clamp(x, kSampleClampLow, kSampleClampHigh); }

V2 Clamp(V2 x) {
  x = x < kSampleClampLow ? V2{} + kSampleClampLow : x;
  return x > kSampleClampHigh ? V2{} + kSampleClampHigh : x;
}

// Every sample becomes trunc(clamp(scaled(sample, i))), two at a time; `scaled` takes and
// gives doubles or vectors of two, lane by lane the same operations.
template <typename Scaled>
void Rescale(int16_t* samples, int32_t count, Scaled scaled) {
  int32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    S2 s;
    std::memcpy(&s, samples + i, sizeof s);
    const V2 index = {static_cast<double>(i), static_cast<double>(i + 1)};
    const V2 y = Clamp(scaled(__builtin_convertvector(s, V2), index));
    const S2 out = __builtin_convertvector(__builtin_convertvector(y, I2), S2);
    std::memcpy(samples + i, &out, sizeof out);
  }
  for (; i < count; ++i) {
    samples[i] = static_cast<int16_t>(
        Clamp(scaled(static_cast<double>(samples[i]), static_cast<double>(i))));
  }
}

}  // namespace

void MB_NormaliseLevel(int16_t* samples, int32_t count, int32_t minimumPeak) {
  MB_ScaleToPeak(samples, count, Peak(samples, count), minimumPeak);
}

int32_t MB_PeakOf(const int16_t* samples, int32_t count) { return Peak(samples, count); }

void MB_ScaleToPeak(int16_t* samples, int32_t count, int32_t peak, int32_t minimumPeak) {
  if (peak < minimumPeak || peak == 0) return;
  const double factor = kNormalisedPeak / peak;
  Rescale(samples, count, [factor](auto x, auto) { return x * factor; });
}

void MB_TV_Level() { MB_NormaliseLevel(TVSamples, TVSampleCount, kTVMinimumPeak); }

void MB_TV_Shape(bool, bool) {
  const int32_t n = TVSampleCount;
  if (n > 0) {
    const int32_t peak = Peak(TVSamples, n);
    if (peak > kTVMinimumPeak) {
      const double factor = kNormalisedPeak / peak;
      const double length = static_cast<double>(n);
      // The gain rises from 0.25 at the first sample by 0.75 over the recording.
      Rescale(TVSamples, n, [factor, length](auto x, auto i) {
        return ((i / length) * 0.75 + 0.25) * (x * factor);
      });
    }
  }
  // Buffer positions, not valid samples: the capacity always holds them.
  std::fill_n(TVSamples, kLeadInSilence, int16_t{0});
  for (int32_t i = 0; i < kFadeInLength; ++i) {
    int16_t& sample = TVSamples[kLeadInSilence + i];
    sample = static_cast<int16_t>((i * (1.0 / kFadeInLength)) * sample);
  }
}

}  // namespace mb
