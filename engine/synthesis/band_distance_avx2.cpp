// The band distance in AVX2: sixteen bands to a vector (band_distance_kernel.inc).
#include <immintrin.h>

#include <algorithm>

#include "engine/dsp/simd_target.h"
#include "engine/synthesis/band_distance.h"

MB_SIMD_TARGET_BEGIN("avx2")

namespace mb::avx2 {

namespace {

using Vec = __m256i;
constexpr int32_t kLanes = 16;

inline __m256i Zero() { return _mm256_setzero_si256(); }

inline __m256i Load(const uint16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline __m256i AbsDiff(__m256i a, __m256i b) {
  // One of the two saturating differences is always 0, so their OR is |a − b| for unsigned 16-bit
  // lanes.
  return _mm256_or_si256(_mm256_subs_epu16(a, b), _mm256_subs_epu16(b, a));
}

// 25 × d is exact in 16 bits for d <= 2621; for larger d it exceeds every `same`, so it is
// replaced by 65535.
inline __m256i Combine(__m256i below, __m256i same, __m256i above) {
  const __m256i limit = _mm256_set1_epi16(2622);
  const __m256i nearest = _mm256_min_epu16(_mm256_min_epu16(below, above), limit);
  // mullo keeps only the low 16 bits, so lanes capped at 2622 would wrap. The compare mask is all
  // ones there, and the OR turns them into 65535.
  const __m256i weighted = _mm256_or_si256(_mm256_mullo_epi16(nearest, _mm256_set1_epi16(25)),
                                           _mm256_cmpeq_epi16(nearest, limit));
  return _mm256_min_epu16(same, weighted);
}

inline __m256i KeepFirstLanes(__m256i costs, int32_t count) {
  alignas(32) static constexpr int16_t kRamp[kLanes] = {0, 1, 2,  3,  4,  5,  6,  7,
                                                        8, 9, 10, 11, 12, 13, 14, 15};
  const __m256i lane = _mm256_load_si256(reinterpret_cast<const __m256i*>(kRamp));
  // The compare is signed. Lanes whose index is below count are kept, so a count of 0 zeroes all
  // lanes and a count of 16 or more keeps them all.
  return _mm256_and_si256(
      costs, _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<int16_t>(count)), lane));
}

inline __m256i Widen(__m256i sum, __m256i costs) {
  const __m256i low = _mm256_and_si256(costs, _mm256_set1_epi32(0xFFFF));
  // Adding each 32-bit lane's low and high 16-bit costs separately keeps costs up to 65535 from
  // overflowing.
  return _mm256_add_epi32(_mm256_add_epi32(sum, low), _mm256_srli_epi32(costs, 16));
}

inline uint32_t Total(__m256i sum) {
  __m128i s = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  // Swapping 64-bit halves and then 32-bit neighbours leaves the full total in lane 0.
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(s));
}

}  // namespace

#include "engine/synthesis/band_distance_kernel.inc"

}  // namespace mb::avx2

MB_SIMD_TARGET_END
