// The filters' convolutions for avx512.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "engine/dsp/filter_kernels.h"
#include "engine/dsp/simd_target.h"

MB_SIMD_TARGET_BEGIN("avx512f,avx512bw")

namespace mb::avx512 {

constexpr int kLanes = 8;
typedef int32_t VI __attribute__((vector_size(64)));
// Two 16-bit products summed into each 32-bit lane.
inline VI MaddPairs(VI a, VI b) { return (VI)_mm512_madd_epi16((__m512i)a, (__m512i)b); }

#include "engine/dsp/filter_kernel.inc"

}  // namespace mb::avx512

MB_SIMD_TARGET_END
