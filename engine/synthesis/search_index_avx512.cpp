// The row values of the search index in AVX-512 (BW): each group's Σhi3 and Σlo3 from sixteen
// bands at once.

// GCC 12 reports the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <immintrin.h>

#include "engine/synthesis/search_index.h"

#define MB_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

namespace mb {

namespace {

constexpr int32_t kLanes = 16;

MB_AVX512 inline __m256i Bands(const uint16_t* half, int32_t first, __mmask16 keep) {
  return _mm256_maskz_loadu_epi16(keep, half + first);
}

MB_AVX512 inline uint32_t Sum(__m256i values) {
  return static_cast<uint32_t>(_mm512_reduce_add_epi32(_mm512_cvtepu16_epi32(values)));
}

}  // namespace

MB_AVX512 void MB_RowValues(const uint16_t* half, uint32_t* values) {
  for (int32_t j = 0; j < kCodedBands; j += kLanes) {
    _mm512_storeu_si512(values + j, _mm512_cvtepu16_epi32(Bands(half, j, 0xFFFF)));
  }
  for (int32_t g = 0; g < kGroups; ++g) {
    const int32_t first = MB_GroupFirstBand(g);
    const int32_t count = MB_GroupLastBand(g) - first + 1;
    const __mmask16 keep = static_cast<__mmask16>((1u << count) - 1);
    const __m256i below = Bands(half, first - 1, keep);
    const __m256i own = Bands(half, first, keep);
    const __m256i above = Bands(half, first + 1, keep);
    values[kHighRow + 2 * g] = Sum(_mm256_max_epu16(own, _mm256_max_epu16(below, above)));
    values[kLowRow + 2 * g] = Sum(_mm256_min_epu16(own, _mm256_min_epu16(below, above)));
  }
}

}  // namespace mb
