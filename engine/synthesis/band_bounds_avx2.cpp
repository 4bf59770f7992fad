// The block bounds in AVX2: thirty-two records to a vector, one code byte each. AVX2 looks up
// only 16 entries at a time (vpshufb), so the kernel reads the 32-entry coarse tables: the
// block's codes are shifted to coarse codes once per call, then every source looks them up in
// both halves of a table and blends by the coarse code's bit 4. The terms are summed as in the
// AVX-512 kernel (band_bounds_kernel.inc), the even and the odd records of a vector apart.
#include <immintrin.h>

#include "engine/dsp/simd_target.h"
#include "engine/synthesis/band_bounds.h"

MB_SIMD_TARGET_BEGIN("avx2")

namespace mb::avx2 {

namespace {

using Vec = __m256i;
constexpr int32_t kLanes = 32;

using CoarseBlock = uint8_t[kIndexRows][kBlockRecords];

inline __m256i Load(const void* p) { return _mm256_load_si256(static_cast<const __m256i*>(p)); }
inline void Store(void* p, __m256i v) { _mm256_store_si256(static_cast<__m256i*>(p), v); }

// The block's codes >> 2, the shift done in 16-bit lanes and the bits of the neighbour byte
// masked off.
void CoarsenCodes(const uint8_t* rows, CoarseBlock& coarse) {
  const __m256i low = _mm256_set1_epi8(kCoarseLevels - 1);
  for (int32_t k = 0; k < kIndexRows * kBlockRecords; k += kLanes) {
    Store(&coarse[0][0] + k, _mm256_and_si256(_mm256_srli_epi16(Load(rows + k), kCoarseShift), low));
  }
}

// A coarse table's entries 0 … 15 and 16 … 31, each in both 128-bit lanes.
struct Table {
  __m256i low, high;
};

inline __m256i Broadcast(const uint8_t* entries) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(entries)));
}

inline Table LoadTable(const BoundTables& tables, int32_t t) {
  return {Broadcast(tables.coarse[t]), Broadcast(tables.coarse[t] + kCoarseLevels / 2)};
}

// vpshufb reads a code's bits 0 … 3; bit 4, moved to bit 7, picks the half.
inline __m256i Look(__m256i codes, const Table& table) {
  return _mm256_blendv_epi8(_mm256_shuffle_epi8(table.low, codes),
                            _mm256_shuffle_epi8(table.high, codes), _mm256_slli_epi16(codes, 3));
}

inline __m256i Codes(const uint8_t* codes, int32_t row, int32_t v) {
  return Load(codes + row * kBlockRecords + v * kLanes);
}

inline __m256i Min(__m256i a, __m256i b) { return _mm256_min_epu8(a, b); }
inline __m256i AddSaturated(__m256i a, __m256i b) { return _mm256_adds_epu8(a, b); }

// The 32 byte terms added to a vector's sums, saturating: sum[0 … 15] holds its records 0, 2,
// … 30, sum[16 … 31] its records 1, 3, … 31.
inline void Accumulate(uint16_t* sum, __m256i terms) {
  const __m256i even = _mm256_and_si256(terms, _mm256_set1_epi16(0x00FF));
  const __m256i odd = _mm256_srli_epi16(terms, 8);
  Store(sum, _mm256_adds_epu16(Load(sum), even));
  Store(sum + kLanes / 2, _mm256_adds_epu16(Load(sum + kLanes / 2), odd));
}

// A vector's sums stored in record order: interleaving within 128-bit lanes gives records
// 0 … 7 and 16 … 23 (low), 8 … 15 and 24 … 31 (high).
inline void StoreInRecordOrder(const uint16_t* sum, uint16_t* bounds) {
  const __m256i even = Load(sum);
  const __m256i odd = Load(sum + kLanes / 2);
  const __m256i low = _mm256_unpacklo_epi16(even, odd);
  const __m256i high = _mm256_unpackhi_epi16(even, odd);
  Store(bounds, _mm256_permute2x128_si256(low, high, 0x20));
  Store(bounds + kLanes / 2, _mm256_permute2x128_si256(low, high, 0x31));
}

#include "engine/synthesis/band_bounds_kernel.inc"

}  // namespace

void BlockBounds(const uint8_t* rows, const BoundTables* tables, int32_t count,
                 uint16_t* const* bounds) {
  alignas(64) CoarseBlock coarse;
  CoarsenCodes(rows, coarse);
  BoundsOfCodes(&coarse[0][0], tables, count, bounds);
}

int32_t NextBoundBelow(const uint16_t* bounds, int32_t first, int32_t end, uint64_t limit) {
  if (limit > UINT16_MAX) return first;
  if (limit == 0) return end;
  // x < limit exactly where min(x, limit − 1) is x.
  const __m256i ceiling = _mm256_set1_epi16(static_cast<int16_t>(limit - 1));
  constexpr int32_t kBounds = 16;
  int32_t i = first;
  for (; end - i >= kBounds; i += kBounds) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bounds + i));
    const uint32_t hits = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_min_epu16(x, ceiling), x)));
    if (hits != 0) return i + __builtin_ctz(hits) / 2;
  }
  while (i < end && bounds[i] >= limit) ++i;
  return i;
}

}  // namespace mb::avx2

MB_SIMD_TARGET_END
