// The band distance in AVX-512 (BW): thirty-two bands to a vector (band_distance_kernel.inc).

// GCC 12 reports the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <immintrin.h>

#include <algorithm>

#include "engine/dsp/simd_target.h"
#include "engine/synthesis/band_distance.h"

MB_SIMD_TARGET_BEGIN("avx512f,avx512bw")

namespace mb::avx512 {

namespace {

using Vec = __m512i;
constexpr int32_t kLanes = 32;

inline __m512i Zero() { return _mm512_setzero_si512(); }

inline __m512i Load(const uint16_t* p) { return _mm512_loadu_si512(p); }

inline __m512i AbsDiff(__m512i a, __m512i b) {
  return _mm512_or_si512(_mm512_subs_epu16(a, b), _mm512_subs_epu16(b, a));
}

// 25 × d is exact in 16 bits for d <= 2621; for larger d it exceeds every `same`, so it is
// replaced by 65535.
inline __m512i Combine(__m512i below, __m512i same, __m512i above) {
  const __m512i limit = _mm512_set1_epi16(2622);
  const __m512i nearest = _mm512_min_epu16(_mm512_min_epu16(below, above), limit);
  const __m512i weighted =
      _mm512_mask_mov_epi16(_mm512_mullo_epi16(nearest, _mm512_set1_epi16(25)),
                            _mm512_cmpeq_epi16_mask(nearest, limit), _mm512_set1_epi16(-1));
  return _mm512_min_epu16(same, weighted);
}

inline __m512i KeepFirstLanes(__m512i costs, int32_t count) {
  return _mm512_maskz_mov_epi16(static_cast<__mmask32>((uint64_t{1} << count) - 1), costs);
}

inline __m512i Widen(__m512i sum, __m512i costs) {
  const __m512i low = _mm512_and_si512(costs, _mm512_set1_epi32(0xFFFF));
  return _mm512_add_epi32(_mm512_add_epi32(sum, low), _mm512_srli_epi32(costs, 16));
}

inline uint32_t Total(__m512i sum) { return static_cast<uint32_t>(_mm512_reduce_add_epi32(sum)); }

}  // namespace

#include "engine/synthesis/band_distance_kernel.inc"

}  // namespace mb::avx512

MB_SIMD_TARGET_END
