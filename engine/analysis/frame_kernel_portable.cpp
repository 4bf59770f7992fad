// The frame-band kernel for portable: vectors of 2 doubles.
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "engine/analysis/frame_kernels.h"

namespace mb::portable {

constexpr int kLanes = 2;
typedef double V __attribute__((vector_size(kLanes * 8)));
inline V Sqrt(V x) { return _mm_sqrt_pd(x); }

inline V Gather(const double* base, const int32_t* index) {
  return V{base[index[0]], base[index[1]]};
}

#include "engine/analysis/frame_kernel.inc"

}  // namespace mb::portable
