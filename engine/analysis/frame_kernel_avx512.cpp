// The frame-band kernel for avx512: vectors of 8 doubles.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include <immintrin.h>

#include "engine/analysis/frame_kernels.h"

#pragma GCC push_options
#pragma GCC target("avx512f")

namespace mb::avx512 {

constexpr int kLanes = 8;
typedef double V __attribute__((vector_size(kLanes * 8)));
// The intrinsic's unused merge operand trips a false warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
inline V Sqrt(V x) { return _mm512_sqrt_pd(x); }
#pragma GCC diagnostic pop

#include "engine/analysis/frame_kernel.inc"

}  // namespace mb::avx512

#pragma GCC pop_options
