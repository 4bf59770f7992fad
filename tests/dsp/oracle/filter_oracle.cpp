/*
 * Builds both filters from a 257-tap Blackman-windowed sinc whose taps sum to one, then convolves
 * sample by sample. HighPass turns these low-pass taps into a high-pass by negating them and
 * adding one at the centre tap, then runs in 13-bit fixed point. LowPass keeps the double taps.
 * Both return without writing any output when count is below 256.
 */
#include "tests/dsp/oracle/filter_oracle.h"

#include <algorithm>
#include <cmath>

namespace mb::oracle {

namespace {

void WindowedSinc(double omega, double h[257]) {
  for (int i = 0; i <= 256; ++i) {
    const int n = i - 128;
    // At n == 0 the formula takes the limit of sin(n*omega)/n, which is omega.
    const double s = n == 0 ? omega : std::sin(n * omega) / n;
    const double w = (0.42 - std::cos(i * 6.283185307179586 * 0.00390625) * 0.5) +
                     std::cos(i * 12.566370614359172 * 0.00390625) * 0.08;
    h[i] = w * s;
  }
  double sum = 0.0;
  for (int i = 0; i <= 256; ++i) sum = sum + h[i];
  // Dividing by the sum gives the taps a gain of exactly one at 0 Hz.
  for (int i = 0; i <= 256; ++i) h[i] = h[i] / sum;
}

}  // namespace

void HighPass(const int16_t* input, int32_t count, int16_t* output, int32_t cutoff) {
  double h[257];
  // A cutoff of 1000 gives omega = 1000 / 44100 * 2π ≈ 0.1425 radians per sample.
  WindowedSinc(static_cast<double>(cutoff) / 44100 * 6.283185307179586, h);
  for (int i = 0; i <= 256; ++i) h[i] = -h[i];
  h[128] = h[128] + 1.0;
  int32_t c[257];
  // Taps are scaled by 8192 and truncated toward zero. The acc / 8192 below then truncates each
  // sum back to sample scale, so -12289 / 8192 gives -1.
  for (int i = 0; i <= 256; ++i) c[i] = static_cast<int32_t>(h[i] * 8192.0);
  if (count < 256) return;
  for (int32_t n = 0; n < 256; ++n) {
    int32_t acc = 0;
    for (int32_t k = 0; k <= n; ++k) acc = acc + c[k] * input[n - k];
    output[n] = static_cast<int16_t>(std::clamp(acc / 8192, -32768, 32767));
  }
  for (int32_t n = 256; n < count; ++n) {
    int32_t acc = 0;
    for (int32_t k = 0; k <= 255; ++k) acc = acc + c[k] * input[n - k];
    output[n] = static_cast<int16_t>(std::clamp(acc / 8192, -32768, 32767));
  }
}

void LowPass(const int16_t* input, int32_t count, int16_t* output) {
  double h[257];
  WindowedSinc(0.7693696294505615, h);
  if (count < 256) return;
  for (int32_t n = 0; n < count; ++n) {
    double y = 0.0;
    for (int32_t k = 0; k <= std::min(n, 255); ++k)
      y = y + h[k] * static_cast<double>(input[n - k]);
    output[n] = static_cast<int16_t>(std::clamp(y, -32750.0, 32750.0));
  }
}

}  // namespace mb::oracle
