// The 257-tap windowed-sinc high-pass, designed on every call and applied in 32-bit integer
// arithmetic. Causal: the output lags the input by 128 samples.
#pragma once

#include <cstdint>

#include "engine/dsp/windowed_sinc.h"

namespace mb {

using MB_HighPassProgress = void (*)(int32_t done, int32_t total);

// The quantised kernel for `cutoff` Hz: spectral inversion of the windowed sinc, scaled by
// 8192 and truncated.
void MB_DesignHighPassKernel(int32_t cutoff, int32_t c[kKernelTaps]);

// Filters `count` samples of `input` into `output` (a different array) at `cutoff` Hz.
// Writes nothing when count < 256. `progress` may be null; it is called on this thread.
void MB_HighPass(const int16_t* input, int32_t count, int16_t* output, int32_t cutoff,
                 MB_HighPassProgress progress);

// mb_sub_007 / mb_sub_016: filter SVSamples / TVSamples in place at 50 Hz.
void MB_SV_HighPass();
void MB_TV_HighPass();

}  // namespace mb
