/*
 * Low-pass filters target-voice samples with a fixed windowed-sinc kernel in double precision,
 * clamping each output to the sample range and truncating it.
 */
#include "engine/synthesis/low_pass.h"

#include <algorithm>

#include "engine/core/capacities.h"
#include "engine/synthesis/windowed_sinc.h"

namespace mb {

namespace {
// 2*pi*5400/44100, as written into the filter's design.
constexpr double kCutoff = 0.7693696294505615;
}  // namespace

void MB_DesignLowPassKernel(double h[kKernelTaps]) { MB_DesignWindowedSinc(kCutoff, h); }

void MB_TV_LowPass(const int16_t* input, int32_t count, int16_t* output) {
  // Shorter input leaves output untouched. The first kAppliedTaps − 1 outputs sum only the samples
  // that exist, as if earlier ones were zero.
  if (count < kAppliedTaps) return;
  double h[kKernelTaps];
  MB_DesignLowPassKernel(h);
  for (int32_t n = 0; n < count; ++n) {
    double y = 0.0;
    const int32_t last = std::min(n, kAppliedTaps - 1);
    for (int32_t k = 0; k <= last; ++k) y = y + h[k] * static_cast<double>(input[n - k]);
    output[n] = static_cast<int16_t>(std::clamp(y, kSampleClampLow, kSampleClampHigh));
  }
}

}  // namespace mb
