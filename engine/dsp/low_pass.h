// The target-voice resynthesis filter: a 257-tap windowed-sinc low-pass at 5400 Hz in double
// precision, clamped. Causal: the output lags the input by 128 samples.
#pragma once

#include <cstdint>

#include "engine/dsp/windowed_sinc.h"

namespace mb {

// The unquantised kernel (unit sum).
void MB_DesignLowPassKernel(double h[kKernelTaps]);

// Filters `count` samples into `output`; writes nothing when count < 256.
void MB_TV_LowPass(const int16_t* input, int32_t count, int16_t* output);

}  // namespace mb
