// The filters' convolutions for avx2.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "engine/dsp/filter_kernels.h"
#include "engine/dsp/simd_target.h"

MB_SIMD_TARGET_BEGIN("avx2")

namespace mb::avx2 {

constexpr int kLanes = 4;
typedef int32_t VI __attribute__((vector_size(32)));
// Two 16-bit products summed into each 32-bit lane.
inline VI MaddPairs(VI a, VI b) { return (VI)_mm256_madd_epi16((__m256i)a, (__m256i)b); }

#include "engine/dsp/filter_kernel.inc"

}  // namespace mb::avx2

MB_SIMD_TARGET_END
