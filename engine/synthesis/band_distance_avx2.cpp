// The band distance in AVX2: sixteen bands per block, costs in 16-bit lanes, sums in 32-bit
// lanes. Block k covers source bands j = 16k + 1 … 16k + 16 of a half; block 35 holds only
// bands 561 and 562, block 3 of the compact prefix only bands 49 … 62.
#include <immintrin.h>

#include <algorithm>

#include "engine/synthesis/band_distance.h"

#define MB_AVX2 __attribute__((target("avx2")))

namespace mb {

namespace {

constexpr int32_t kLanes = 16;
constexpr int32_t kBlocksPerHalf = 36;  // the last one partly used
constexpr int32_t kPrefixBlocks = 4;    // the last one partly used

MB_AVX2 inline __m256i Load(const uint16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

MB_AVX2 inline __m256i AbsDiff(__m256i a, __m256i b) {
  return _mm256_or_si256(_mm256_subs_epu16(a, b), _mm256_subs_epu16(b, a));
}

// min(25|B − T(j−1)|, |B − T(j)|, 25|B − T(j+1)|) for the sixteen bands of one block.
// 25 × d is exact in 16 bits for d <= 2621; for larger d it exceeds every |B − T(j)|, so it
// is replaced by 65535.
MB_AVX2 inline __m256i BlockCosts(const uint16_t* source, const uint16_t* target) {
  const __m256i b = Load(source);
  const __m256i below = AbsDiff(b, Load(target));
  const __m256i same = AbsDiff(b, Load(target + 1));
  const __m256i above = AbsDiff(b, Load(target + 2));
  const __m256i limit = _mm256_set1_epi16(2622);
  const __m256i nearest = _mm256_min_epu16(_mm256_min_epu16(below, above), limit);
  const __m256i weighted = _mm256_or_si256(_mm256_mullo_epi16(nearest, _mm256_set1_epi16(25)),
                                           _mm256_cmpeq_epi16(nearest, limit));
  return _mm256_min_epu16(same, weighted);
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

// Lanes first … last of a block kept, the others zero.
MB_AVX2 inline __m256i LaneMask(int32_t first, int32_t last) {
  alignas(32) static constexpr int16_t kRamp[kLanes] = {0, 1, 2,  3,  4,  5,  6,  7,
                                                        8, 9, 10, 11, 12, 13, 14, 15};
  const __m256i lane = _mm256_load_si256(reinterpret_cast<const __m256i*>(kRamp));
  return _mm256_andnot_si256(
      _mm256_or_si256(_mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<int16_t>(first)), lane),
                      _mm256_cmpgt_epi16(lane, _mm256_set1_epi16(static_cast<int16_t>(last)))),
      _mm256_set1_epi16(-1));
}

MB_AVX2 inline __m256i AddBlocks(__m256i sum, const uint16_t* source, const uint16_t* target,
                                 int32_t first, int32_t end) {
  for (int32_t k = first; k < end; ++k)
    sum = Widen(sum, BlockCosts(source + k * kLanes + 1, target + k * kLanes));
  return sum;
}

// The cost of one half from block `first` on (block 3 counts only its last two lanes when it
// continues the compact prefix), checked against the threshold at bands 128, 256 and 384.
MB_AVX2 uint32_t HalfCost(const uint16_t* source, const uint16_t* target, bool afterPrefix,
                          uint32_t start, uint32_t threshold) {
  __m256i sum = _mm256_setzero_si256();
  if (afterPrefix) {
    const __m256i tail = BlockCosts(source + 3 * kLanes + 1, target + 3 * kLanes);
    sum = Widen(sum, _mm256_and_si256(tail, LaneMask(14, 15)));
  } else {
    sum = AddBlocks(sum, source, target, 0, kPrefixBlocks);
    if (Total(sum) >= threshold) return Total(sum);
  }
  constexpr int32_t kCheckpoints[] = {8, 16, 24};
  int32_t block = kPrefixBlocks;
  for (int32_t checkpoint : kCheckpoints) {
    sum = AddBlocks(sum, source, target, block, checkpoint);
    block = checkpoint;
    const uint32_t partial = start + Total(sum);
    if (partial >= threshold) return partial;
  }
  sum = AddBlocks(sum, source, target, block, kBlocksPerHalf - 1);
  const __m256i last = BlockCosts(source + (kBlocksPerHalf - 1) * kLanes + 1,
                                  target + (kBlocksPerHalf - 1) * kLanes);
  sum = Widen(sum, _mm256_and_si256(last, LaneMask(0, 1)));
  return start + Total(sum);
}

MB_AVX2 void Avx2PrefixCosts(const uint16_t* source, const uint16_t* compact,
                             const int32_t* rows, int32_t count, uint32_t* costs) {
  const __m256i keep = LaneMask(0, 13);
  for (int32_t c = 0; c < count; ++c) {
    const uint16_t* target = compact + static_cast<int64_t>(rows[c]) * kPrefixWords;
    __m256i sum = AddBlocks(_mm256_setzero_si256(), source, target, 0, kPrefixBlocks - 1);
    const __m256i tail = BlockCosts(source + 3 * kLanes + 1, target + 3 * kLanes);
    costs[c] = Total(Widen(sum, _mm256_and_si256(tail, keep)));
  }
}

MB_AVX2 uint32_t Avx2Distance(const uint16_t* source, const uint16_t* target,
                              uint32_t prefixCost, uint32_t threshold) {
  const uint32_t half0 = HalfCost(source, target, true, prefixCost, threshold);
  if (half0 >= threshold) return half0;
  const uint32_t half1 =
      HalfCost(source + kHalfStride, target + kHalfStride, false, 0, threshold);
  return std::max(half0, half1);
}

}  // namespace

const DistanceKernel& MB_Avx2DistanceKernel() {
  static constexpr DistanceKernel kernel{Avx2PrefixCosts, Avx2Distance};
  return kernel;
}

}  // namespace mb
