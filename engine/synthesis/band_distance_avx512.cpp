// The band distance in AVX-512 (BW): thirty-two bands per block, costs
// in 16-bit lanes, sums in 32-bit lanes. Block k of a half covers source bands
// j = 32k + 1 … 32k + 32; block 17 holds only bands 545 … 562.

// GCC 12 reports the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <immintrin.h>

#include <algorithm>

#include "engine/synthesis/band_distance.h"

#define MB_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace mb {

namespace {

constexpr int32_t kLanes = 32;
constexpr int32_t kBlocksPerHalf = 18;                  // the last one partly used
constexpr __mmask32 kAllLanes = ~__mmask32{0};
constexpr __mmask32 kLastBlockLanes = (1u << 18) - 1;  // bands 545 … 562

MB_AVX512 inline __m512i Load(const uint16_t* p) { return _mm512_loadu_si512(p); }

MB_AVX512 inline __m512i AbsDiff(__m512i a, __m512i b) {
  return _mm512_or_si512(_mm512_subs_epu16(a, b), _mm512_subs_epu16(b, a));
}

// min(25 below, same, 25 above) in the lanes of `keep`, 0 elsewhere. 25 × d is exact in 16
// bits for d <= 2621; for larger d it exceeds every `same`, so it is replaced by 65535.
MB_AVX512 inline __m512i Combine(__m512i below, __m512i same, __m512i above, __mmask32 keep) {
  const __m512i limit = _mm512_set1_epi16(2622);
  const __m512i nearest = _mm512_min_epu16(_mm512_min_epu16(below, above), limit);
  const __m512i weighted =
      _mm512_mask_mov_epi16(_mm512_mullo_epi16(nearest, _mm512_set1_epi16(25)),
                            _mm512_cmpeq_epi16_mask(nearest, limit), _mm512_set1_epi16(-1));
  return _mm512_maskz_min_epu16(keep, same, weighted);
}

MB_AVX512 inline __m512i BlockCosts(const uint16_t* source, const uint16_t* target,
                                    __mmask32 keep) {
  const __m512i b = Load(source);
  return Combine(AbsDiff(b, Load(target)), AbsDiff(b, Load(target + 1)),
                 AbsDiff(b, Load(target + 2)), keep);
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
    sum = Widen(sum, BlockCosts(source + k * kLanes + 1, target + k * kLanes, kAllLanes));
  return sum;
}

// The cost of one half, checked against the threshold at bands 64, 128, 256 and 384.
MB_AVX512 uint32_t HalfCost(const uint16_t* source, const uint16_t* target,
                            uint32_t threshold) {
  __m512i sum = _mm512_setzero_si512();
  int32_t block = 0;
  for (int32_t checkpoint : {2, 4, 8, 12}) {
    sum = AddBlocks(sum, source, target, block, checkpoint);
    block = checkpoint;
    const uint32_t partial = Total(sum);
    if (partial >= threshold) return partial;
  }
  constexpr int32_t kLast = kBlocksPerHalf - 1;
  sum = AddBlocks(sum, source, target, block, kLast);
  sum = Widen(sum, BlockCosts(source + kLast * kLanes + 1, target + kLast * kLanes,
                              kLastBlockLanes));
  return Total(sum);
}

MB_AVX512 uint32_t Avx512Distance(const uint16_t* source, const uint16_t* target,
                                  uint32_t threshold) {
  const uint32_t half0 = HalfCost(source, target, threshold);
  if (half0 >= threshold) return half0;
  return std::max(half0, HalfCost(source + kHalfStride, target + kHalfStride, threshold));
}

}  // namespace

const DistanceKernel& MB_Avx512DistanceKernel() {
  static constexpr DistanceKernel kernel{Avx512Distance};
  return kernel;
}

}  // namespace mb
