// The row values of the search index in AVX2: each group's Σhi3 and Σlo3 from sixteen bands at
// once.
#include <immintrin.h>

#include "engine/dsp/simd_target.h"
#include "engine/synthesis/search_index.h"

MB_SIMD_TARGET_BEGIN("avx2")

namespace mb::avx2 {

namespace {

constexpr int32_t kLanes = 16;

// Sixteen bands from `first` on; every load stays inside the half's 600 bands.
inline __m256i Bands(const uint16_t* half, int32_t first) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(half + first));
}

// Lanes 0 … count − 1 all ones, the rest zero.
inline __m256i FirstLanes(int32_t count) {
  const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<int16_t>(count)), lane);
}

inline uint32_t Sum(__m256i values) {
  const __m256i wide = _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(values)),
                                        _mm256_cvtepu16_epi32(_mm256_extracti128_si256(values, 1)));
  __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
}

}  // namespace

void RowValues(const uint16_t* half, uint32_t* values) {
  for (int32_t j = 0; j < kCodedBands; j += kLanes / 2) {
    const __m128i bands = _mm_loadu_si128(reinterpret_cast<const __m128i*>(half + j));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + j), _mm256_cvtepu16_epi32(bands));
  }
  for (int32_t g = 0; g < kGroups; ++g) {
    const int32_t first = MB_GroupFirstBand(g);
    const __m256i keep = FirstLanes(MB_GroupLastBand(g) - first + 1);
    const __m256i below = Bands(half, first - 1);
    const __m256i own = Bands(half, first);
    const __m256i above = Bands(half, first + 1);
    const __m256i high = _mm256_max_epu16(own, _mm256_max_epu16(below, above));
    const __m256i low = _mm256_min_epu16(own, _mm256_min_epu16(below, above));
    values[kHighRow + 2 * g] = Sum(_mm256_and_si256(high, keep));
    values[kLowRow + 2 * g] = Sum(_mm256_and_si256(low, keep));
  }
}

}  // namespace mb::avx2

MB_SIMD_TARGET_END
