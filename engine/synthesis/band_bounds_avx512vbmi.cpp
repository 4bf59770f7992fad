// The block bounds in AVX-512 (BW, VBMI): sixty-four records to a vector, one code byte
// each. A term takes the least of three lookups (bands) or the sum of two (groups) in
// 128-entry tables (vpermi2b), summed by band_bounds_kernel.inc with the even and the odd
// records of a vector apart: widening by mask and shift keeps the shuffle port, which every
// lookup needs, free of the sums.

// GCC 12 reports the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <immintrin.h>

#include "engine/dsp/simd_target.h"
#include "engine/synthesis/band_bounds.h"

MB_SIMD_TARGET_BEGIN("avx512f,avx512bw,avx512vbmi")

namespace mb::avx512vbmi {

namespace {

using Vec = __m512i;
constexpr int32_t kLanes = 64;

struct Table {
  __m512i low;   // entries 0 … 63
  __m512i high;  // entries 64 … 127
};

inline Table LoadTable(const BoundTables& tables, int32_t t) {
  return {_mm512_load_si512(tables.entry[t]), _mm512_load_si512(tables.entry[t] + kLanes)};
}

inline __m512i Look(__m512i codes, const Table& table) {
  return _mm512_permutex2var_epi8(table.low, codes, table.high);
}

inline __m512i Codes(const uint8_t* rows, int32_t row, int32_t v) {
  return _mm512_load_si512(rows + row * kBlockRecords + v * kLanes);
}

inline __m512i Min(__m512i a, __m512i b) { return _mm512_min_epu8(a, b); }
inline __m512i AddSaturated(__m512i a, __m512i b) { return _mm512_adds_epu8(a, b); }

// The 64 byte terms added to a vector's sums, saturating: sum[0 … 31] holds its records 0, 2,
// … 62, sum[32 … 63] its records 1, 3, … 63.
inline void Accumulate(uint16_t* sum, __m512i terms) {
  const __m512i even = _mm512_and_si512(terms, _mm512_set1_epi16(0x00FF));
  const __m512i odd = _mm512_srli_epi16(terms, 8);
  _mm512_store_si512(sum, _mm512_adds_epu16(_mm512_load_si512(sum), even));
  _mm512_store_si512(sum + kLanes / 2, _mm512_adds_epu16(_mm512_load_si512(sum + kLanes / 2), odd));
}

// A vector's sums stored in record order.
inline void StoreInRecordOrder(const uint16_t* sum, uint16_t* bounds) {
  alignas(64) static constexpr uint16_t kFirst[32] = {
      0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5, 37, 6, 38, 7, 39,
      8, 40, 9, 41, 10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15, 47};
  alignas(64) static constexpr uint16_t kSecond[32] = {
      16, 48, 17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22, 54, 23, 55,
      24, 56, 25, 57, 26, 58, 27, 59, 28, 60, 29, 61, 30, 62, 31, 63};
  const __m512i even = _mm512_load_si512(sum);
  const __m512i odd = _mm512_load_si512(sum + kLanes / 2);
  _mm512_store_si512(bounds, _mm512_permutex2var_epi16(even, _mm512_load_si512(kFirst), odd));
  _mm512_store_si512(bounds + kLanes / 2,
                     _mm512_permutex2var_epi16(even, _mm512_load_si512(kSecond), odd));
}

#include "engine/synthesis/band_bounds_kernel.inc"

}  // namespace

void BlockBounds(const uint8_t* rows, const BoundTables* tables, int32_t count,
                 uint16_t* const* bounds) {
  BoundsOfCodes(rows, tables, count, bounds);
}

}  // namespace mb::avx512vbmi

MB_SIMD_TARGET_END
