// The frame-band kernel for avx2: vectors of 4 doubles.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include <immintrin.h>

#include "engine/analysis/frame_kernels.h"

#pragma GCC push_options
#pragma GCC target("avx2")

namespace mb::avx2 {

constexpr int kLanes = 4;
typedef double V __attribute__((vector_size(kLanes * 8)));
inline V Sqrt(V x) { return _mm256_sqrt_pd(x); }

#include "engine/analysis/frame_kernel.inc"

}  // namespace mb::avx2

#pragma GCC pop_options
