/*
 * Builds the low-pass kernel afresh on each call and runs the active instruction set's range
 * kernel over every output, split between two threads when the range is large.
 */
#include "engine/dsp/low_pass.h"

#include "engine/dsp/filter_kernels.h"
#include "engine/dsp/split_work.h"

namespace mb {

namespace {
// 2*pi*5400/44100, as written into the filter's design.
constexpr double kCutoff = 0.7693696294505615;
}  // namespace

void MB_DesignLowPassKernel(double h[kKernelTaps]) { MB_DesignWindowedSinc(kCutoff, h); }

void MB_TV_LowPass(const int16_t* input, int32_t count, int16_t* output) {
  if (count < kAppliedTaps) return;
  double h[kKernelTaps];
  MB_DesignLowPassKernel(h);
  // The row is looked up on each call, so a level set by a test takes effect from the next call.
  const auto kernel = MB_ActiveKernels(kFilterKernels).lowPassRange;
  MB_SplitAcrossTwoThreads(
      0, count, [&](int32_t first, int32_t last) { kernel(h, input, first, last, output); });
}

}  // namespace mb
