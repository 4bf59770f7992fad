// The band distance in AVX-512 (BW): thirty-two bands per block, costs in 16-bit lanes, sums
// in 32-bit lanes. Block k covers source bands j = 32k + 1 … 32k + 32 of a half; block 17
// holds only bands 545 … 562, block 1 of the compact prefix only bands 33 … 62.
// GCC 12 reports the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include <algorithm>

#include "engine/synthesis/band_distance.h"

#define MB_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace mb {

namespace {

constexpr int32_t kLanes = 32;
constexpr int32_t kBlocksPerHalf = 18;  // the last one partly used
constexpr __mmask32 kLastBlockLanes = (1u << 18) - 1;         // bands 545 … 562
constexpr __mmask32 kPrefixTailLanes = (1u << 30) - 1;        // bands 33 … 62
constexpr __mmask32 kAfterPrefixLanes = ~kPrefixTailLanes;    // bands 63, 64

MB_AVX512 inline __m512i Load(const uint16_t* p) { return _mm512_loadu_si512(p); }

MB_AVX512 inline __m512i AbsDiff(__m512i a, __m512i b) {
  return _mm512_or_si512(_mm512_subs_epu16(a, b), _mm512_subs_epu16(b, a));
}

// min(25|B − T(j−1)|, |B − T(j)|, 25|B − T(j+1)|) for the lanes of `keep`, 0 elsewhere.
// 25 × d is exact in 16 bits for d <= 2621; for larger d it exceeds every |B − T(j)|, so it
// is replaced by 65535.
MB_AVX512 inline __m512i BlockCosts(const uint16_t* source, const uint16_t* target,
                                    __mmask32 keep) {
  const __m512i b = Load(source);
  const __m512i below = AbsDiff(b, Load(target));
  const __m512i same = AbsDiff(b, Load(target + 1));
  const __m512i above = AbsDiff(b, Load(target + 2));
  const __m512i limit = _mm512_set1_epi16(2622);
  const __m512i nearest = _mm512_min_epu16(_mm512_min_epu16(below, above), limit);
  const __m512i weighted = _mm512_mask_mov_epi16(_mm512_mullo_epi16(nearest, _mm512_set1_epi16(25)),
                                                 _mm512_cmpeq_epi16_mask(nearest, limit),
                                                 _mm512_set1_epi16(-1));
  return _mm512_maskz_min_epu16(keep, same, weighted);
}

MB_AVX512 inline __m512i Widen(__m512i sum, __m512i costs) {
  const __m512i low = _mm512_and_si512(costs, _mm512_set1_epi32(0xFFFF));
  return _mm512_add_epi32(_mm512_add_epi32(sum, low), _mm512_srli_epi32(costs, 16));
}

MB_AVX512 inline uint32_t Total(__m512i sum) {
  return static_cast<uint32_t>(_mm512_reduce_add_epi32(sum));
}

MB_AVX512 inline __m512i AddBlocks(__m512i sum, const uint16_t* source, const uint16_t* target,
                                   int32_t first, int32_t end) {
  for (int32_t k = first; k < end; ++k)
    sum = Widen(sum, BlockCosts(source + k * kLanes + 1, target + k * kLanes, ~__mmask32{0}));
  return sum;
}

// The cost of one half, checked against the threshold at bands 64 (a whole half only), 128,
// 256 and 384. After the compact prefix only bands 63 and 64 of block 1 are added.
MB_AVX512 uint32_t HalfCost(const uint16_t* source, const uint16_t* target, bool afterPrefix,
                            uint32_t start, uint32_t threshold) {
  __m512i sum = _mm512_setzero_si512();
  if (afterPrefix) {
    sum = Widen(sum, BlockCosts(source + kLanes + 1, target + kLanes, kAfterPrefixLanes));
  } else {
    sum = AddBlocks(sum, source, target, 0, 2);
    if (Total(sum) >= threshold) return Total(sum);
  }
  constexpr int32_t kCheckpoints[] = {4, 8, 12};
  int32_t block = 2;
  for (int32_t checkpoint : kCheckpoints) {
    sum = AddBlocks(sum, source, target, block, checkpoint);
    block = checkpoint;
    const uint32_t partial = start + Total(sum);
    if (partial >= threshold) return partial;
  }
  sum = AddBlocks(sum, source, target, block, kBlocksPerHalf - 1);
  constexpr int32_t kLast = kBlocksPerHalf - 1;
  sum = Widen(sum, BlockCosts(source + kLast * kLanes + 1, target + kLast * kLanes, kLastBlockLanes));
  return start + Total(sum);
}

MB_AVX512 void Avx512PrefixCosts(const uint16_t* source, const uint16_t* compact,
                                 const int32_t* rows, int32_t count, uint32_t* costs) {
  for (int32_t c = 0; c < count; ++c) {
    const uint16_t* target = compact + static_cast<int64_t>(rows[c]) * kPrefixWords;
    __m512i sum = Widen(_mm512_setzero_si512(), BlockCosts(source + 1, target, ~__mmask32{0}));
    sum = Widen(sum, BlockCosts(source + kLanes + 1, target + kLanes, kPrefixTailLanes));
    costs[c] = Total(sum);
  }
}

MB_AVX512 uint32_t Avx512Distance(const uint16_t* source, const uint16_t* target,
                                  uint32_t prefixCost, uint32_t threshold) {
  const uint32_t half0 = HalfCost(source, target, true, prefixCost, threshold);
  if (half0 >= threshold) return half0;
  const uint32_t half1 =
      HalfCost(source + kHalfStride, target + kHalfStride, false, 0, threshold);
  return std::max(half0, half1);
}

}  // namespace

const DistanceKernel& MB_Avx512DistanceKernel() {
  static constexpr DistanceKernel kernel{Avx512PrefixCosts, Avx512Distance};
  return kernel;
}

}  // namespace mb
