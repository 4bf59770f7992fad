// The two filters' convolutions, built once per instruction set (see filter_kernel.inc), and
// the plain per-sample steps they fall back to at the edges. Each computes outputs
// first … last - 1 of the causal 256-tap convolution, input samples before 0 counting as 0.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/capacities.h"
#include "engine/dsp/simd_level.h"
#include "engine/dsp/windowed_sinc.h"

namespace mb {

// One high-pass output: the 32-bit sum (wrapping, as the accumulator it models; for the
// engine's cut-offs sum |c| * 32768 < 2^31, so it never does), the quotient by 8192 toward
// zero, saturated to 16 bits.
inline int16_t HighPassSample(const int32_t* c, const int16_t* x, int32_t n) {
  uint32_t acc = 0;
  const int32_t last = std::min(n, kAppliedTaps - 1);
  for (int32_t k = 0; k <= last; ++k)
    acc += static_cast<uint32_t>(c[k]) * static_cast<uint32_t>(x[n - k]);
  // Near full scale, strong content far above the cut-off can leave the 16-bit range:
  // saturate rather than wrap.
  const int32_t quotient = static_cast<int32_t>(acc) / 8192;
  return static_cast<int16_t>(std::clamp(quotient, -32768, 32767));
}

// One low-pass output: products summed in increasing k from 0.0, clamped, truncated.
inline int16_t LowPassSample(const double* h, const int16_t* x, int32_t n) {
  double y = 0.0;
  const int32_t last = std::min(n, kAppliedTaps - 1);
  for (int32_t k = 0; k <= last; ++k) y = y + h[k] * static_cast<double>(x[n - k]);
  return static_cast<int16_t>(std::clamp(y, kSampleClampLow, kSampleClampHigh));
}

#define MB_DECLARE_FILTER_KERNELS(isa)                                                             \
  namespace isa {                                                                                  \
  /* Needs every c[k] within 16 bits. */                                                           \
  void HighPassRange(const int32_t* c, const int16_t* x, int32_t first, int32_t last, int16_t* y); \
  void LowPassRange(const double* h, const int16_t* x, int32_t first, int32_t last, int16_t* y);   \
  }
MB_DECLARE_FILTER_KERNELS(portable)
MB_DECLARE_FILTER_KERNELS(avx2)
MB_DECLARE_FILTER_KERNELS(avx512)
#undef MB_DECLARE_FILTER_KERNELS

struct FilterKernels {
  void (*highPassRange)(const int32_t* c, const int16_t* x, int32_t first, int32_t last,
                        int16_t* y);
  void (*lowPassRange)(const double* h, const int16_t* x, int32_t first, int32_t last,
                       int16_t* y);
};
inline constexpr KernelTable<FilterKernels> kFilterKernels = {{
    {portable::HighPassRange, portable::LowPassRange},
    {avx2::HighPassRange, avx2::LowPassRange},
    {avx512::HighPassRange, avx512::LowPassRange},
    {avx512::HighPassRange, avx512::LowPassRange},
}};

}  // namespace mb
