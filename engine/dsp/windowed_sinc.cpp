/*
 * Builds the prototype both filters share: a Blackman-windowed sinc centred on tap 128, then
 * divided by its tap sum so the taps add up to one.
 */
#include "engine/dsp/windowed_sinc.h"

#include <cmath>

namespace mb {

namespace {
constexpr double kWindowStep = 1.0 / kAppliedTaps;  // the window spans 256 intervals
}  // namespace

void MB_DesignWindowedSinc(double omega, double h[kKernelTaps]) {
  for (int i = 0; i < kKernelTaps; ++i) {
    const int n = i - kCentreTap;
    // As n tends to 0, sin(n * omega) / n tends to omega, so the centre tap takes omega directly
    // instead of dividing by zero.
    const double s = n == 0 ? omega : std::sin(n * omega) / n;
    const double w = (0.42 - std::cos(i * 6.283185307179586 * kWindowStep) * 0.5) +
                     std::cos(i * 12.566370614359172 * kWindowStep) * 0.08;
    h[i] = w * s;
  }
  double sum = 0.0;
  for (int i = 0; i < kKernelTaps; ++i) sum = sum + h[i];
  for (int i = 0; i < kKernelTaps; ++i) h[i] = h[i] / sum;
}

}  // namespace mb
