/*
 * Reference levelling: the peak absolute sample sets a factor of 32000 / peak, and each scaled
 * sample is clamped to ±32750 and truncated toward zero. ShapeTarget also ramps the gain from 0.25
 * to nearly 1 across the n samples, then zeroes the first 132,300 and fades the next 128 by i/128.
 */
#include "tests/analysis/oracle/level_oracle.h"

#include <algorithm>
#include <cstdlib>

namespace mb::oracle {

namespace {
int32_t Peak(const int16_t* samples, int32_t count) {
  int32_t peak = 0;
  // abs is taken on int32_t, so −32768 gives 32768.
  for (int32_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int32_t{samples[i]}));
  return peak;
}
}  // namespace

void NormaliseLevel(int16_t* samples, int32_t count, int32_t minimumPeak) {
  const int32_t peak = Peak(samples, count);
  if (peak < minimumPeak || peak == 0) return;
  const double factor = 32000.0 / peak;
  for (int32_t i = 0; i < count; ++i) {
    samples[i] = static_cast<int16_t>(std::clamp(samples[i] * factor, -32750.0, 32750.0));
  }
}

void ShapeTarget(int16_t* samples, int32_t n) {
  if (n > 0) {
    const int32_t peak = Peak(samples, n);
    if (peak > 1024) {
      const double factor = 32000.0 / peak;
      for (int32_t i = 0; i < n; ++i) {
        const double ramp = (static_cast<double>(i) / static_cast<double>(n)) * 0.75 + 0.25;
        const double x = ramp * (samples[i] * factor);
        samples[i] = static_cast<int16_t>(std::clamp(x, -32750.0, 32750.0));
      }
    }
  }
  // The silence and fade apply whatever n is, past n too.
  for (int32_t i = 0; i < 132'300; ++i) samples[i] = 0;
  for (int32_t i = 0; i < 128; ++i) {
    samples[132'300 + i] = static_cast<int16_t>((i * 0.0078125) * samples[132'300 + i]);
  }
}

}  // namespace mb::oracle
