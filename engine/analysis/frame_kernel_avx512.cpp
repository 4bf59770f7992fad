// The frame-band kernel for avx512: vectors of 8 doubles.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "engine/analysis/frame_kernels.h"
#include "engine/dsp/simd_target.h"

// The intrinsics' undefined pass-through operands trip false warnings.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

MB_SIMD_TARGET_BEGIN("avx512f")

namespace mb::avx512 {

constexpr int kLanes = 8;
typedef double V __attribute__((vector_size(kLanes * 8)));
inline V Sqrt(V x) { return _mm512_sqrt_pd(x); }

inline V Gather(const double* base, const int32_t* index) {
  return _mm512_i32gather_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(index)), base, 8);
}

#include "engine/analysis/frame_kernel.inc"

}  // namespace mb::avx512

MB_SIMD_TARGET_END
