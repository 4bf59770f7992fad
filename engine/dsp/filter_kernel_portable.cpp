// The filters' convolutions for portable.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "engine/dsp/filter_kernels.h"

namespace mb::portable {

constexpr int kLanes = 2;
typedef int32_t VI __attribute__((vector_size(16)));
// Two 16-bit products summed into each 32-bit lane.
inline VI MaddPairs(VI a, VI b) { return (VI)_mm_madd_epi16((__m128i)a, (__m128i)b); }

#include "engine/dsp/filter_kernel.inc"

}  // namespace mb::portable
