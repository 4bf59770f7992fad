// The band distance in AVX2: sixteen bands per block, costs in 16-bit
// lanes, sums in 32-bit lanes. Block k of a half covers source bands j = 16k + 1 … 16k + 16;
// block 35 holds only bands 561 and 562.
#include <immintrin.h>

#include <algorithm>

#include "engine/synthesis/band_distance.h"

#define MB_AVX2 __attribute__((target("avx2")))

namespace mb {

namespace {

constexpr int32_t kLanes = 16;
constexpr int32_t kBlocksPerHalf = 36;  // the last one partly used

MB_AVX2 inline __m256i Load(const uint16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

MB_AVX2 inline __m256i AbsDiff(__m256i a, __m256i b) {
  return _mm256_or_si256(_mm256_subs_epu16(a, b), _mm256_subs_epu16(b, a));
}

// min(25 below, same, 25 above). 25 × d is exact in 16 bits for d <= 2621; for larger d it
// exceeds every `same`, so it is replaced by 65535.
MB_AVX2 inline __m256i Combine(__m256i below, __m256i same, __m256i above) {
  const __m256i limit = _mm256_set1_epi16(2622);
  const __m256i nearest = _mm256_min_epu16(_mm256_min_epu16(below, above), limit);
  const __m256i weighted = _mm256_or_si256(_mm256_mullo_epi16(nearest, _mm256_set1_epi16(25)),
                                           _mm256_cmpeq_epi16(nearest, limit));
  return _mm256_min_epu16(same, weighted);
}

// Band costs of sixteen source bands from `source` on, against target bands one before.
MB_AVX2 inline __m256i BlockCosts(const uint16_t* source, const uint16_t* target) {
  const __m256i b = Load(source);
  return Combine(AbsDiff(b, Load(target)), AbsDiff(b, Load(target + 1)),
                 AbsDiff(b, Load(target + 2)));
}

MB_AVX2 inline __m256i Widen(__m256i sum, __m256i costs) {
  const __m256i low = _mm256_and_si256(costs, _mm256_set1_epi32(0xFFFF));
  return _mm256_add_epi32(_mm256_add_epi32(sum, low), _mm256_srli_epi32(costs, 16));
}

MB_AVX2 inline uint32_t Total(__m256i sum) {
  __m128i s = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(s));
}

// Lanes 0 … last of a block kept, the others zero.
MB_AVX2 inline __m256i LowLanes(int32_t last) {
  alignas(32) static constexpr int16_t kRamp[kLanes] = {0, 1, 2,  3,  4,  5,  6,  7,
                                                        8, 9, 10, 11, 12, 13, 14, 15};
  const __m256i lane = _mm256_load_si256(reinterpret_cast<const __m256i*>(kRamp));
  return _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<int16_t>(last + 1)), lane);
}

MB_AVX2 inline __m256i AddBlocks(__m256i sum, const uint16_t* source, const uint16_t* target,
                                 int32_t first, int32_t end) {
  for (int32_t k = first; k < end; ++k)
    sum = Widen(sum, BlockCosts(source + k * kLanes + 1, target + k * kLanes));
  return sum;
}

// The cost of one half, checked against the threshold at bands 64, 128, 256 and 384.
MB_AVX2 uint32_t HalfCost(const uint16_t* source, const uint16_t* target, uint32_t threshold) {
  __m256i sum = _mm256_setzero_si256();
  int32_t block = 0;
  for (int32_t checkpoint : {4, 8, 16, 24}) {
    sum = AddBlocks(sum, source, target, block, checkpoint);
    block = checkpoint;
    const uint32_t partial = Total(sum);
    if (partial >= threshold) return partial;
  }
  constexpr int32_t kLast = kBlocksPerHalf - 1;
  sum = AddBlocks(sum, source, target, block, kLast);
  const __m256i last = BlockCosts(source + kLast * kLanes + 1, target + kLast * kLanes);
  return Total(Widen(sum, _mm256_and_si256(last, LowLanes(1))));
}

MB_AVX2 uint32_t Avx2Distance(const uint16_t* source, const uint16_t* target,
                              uint32_t threshold) {
  const uint32_t half0 = HalfCost(source, target, threshold);
  if (half0 >= threshold) return half0;
  return std::max(half0, HalfCost(source + kHalfStride, target + kHalfStride, threshold));
}

}  // namespace

const DistanceKernel& MB_Avx2DistanceKernel() {
  static constexpr DistanceKernel kernel{Avx2Distance};
  return kernel;
}

}  // namespace mb
