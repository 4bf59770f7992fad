// The frame-band kernel for avx2: vectors of 4 doubles.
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

MB_SIMD_TARGET_BEGIN("avx2")

namespace mb::avx2 {

constexpr int kLanes = 4;
typedef double V __attribute__((vector_size(kLanes * 8)));
inline V Sqrt(V x) { return _mm256_sqrt_pd(x); }

inline V Gather(const double* base, const int32_t* index) {
  return _mm256_i32gather_pd(base, _mm_loadu_si128(reinterpret_cast<const __m128i*>(index)), 8);
}

#include "engine/analysis/frame_kernel.inc"

}  // namespace mb::avx2

MB_SIMD_TARGET_END
