// The block bounds in AVX-512 (BW, VBMI): sixty-four records to a vector, one code byte
// each. A term takes the least of three lookups (bands) or the sum of two (groups) in
// 128-entry tables (vpermi2b); terms go in pairs into bytes, pairs into 16-bit sums kept per
// source, the even and the odd records of a vector apart: widening by mask and shift keeps the
// shuffle port, which every lookup needs, free of the sums.

// GCC 12 reports the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include <immintrin.h>

#include "engine/synthesis/band_bounds.h"

#define MB_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace mb {

namespace {

constexpr int32_t kLanes = 64;
constexpr int32_t kVectors = kBlockRecords / kLanes;

struct Table {
  __m512i low;   // entries 0 … 63
  __m512i high;  // entries 64 … 127
};

MB_AVX512_VBMI inline Table LoadTable(const BoundTables& tables, int32_t t) {
  return {_mm512_load_si512(tables.entry[t]), _mm512_load_si512(tables.entry[t] + kLanes)};
}

MB_AVX512_VBMI inline __m512i Look(__m512i codes, const Table& table) {
  return _mm512_permutex2var_epi8(table.low, codes, table.high);
}

MB_AVX512_VBMI inline __m512i Codes(const uint8_t* rows, int32_t row, int32_t v) {
  return _mm512_load_si512(rows + row * kBlockRecords + v * kLanes);
}

// The 64 byte terms added to a vector's sums, saturating: sum[0 … 31] holds its records 0, 2,
// … 62, sum[32 … 63] its records 1, 3, … 63.
MB_AVX512_VBMI inline void Accumulate(uint16_t* sum, __m512i terms) {
  const __m512i even = _mm512_and_si512(terms, _mm512_set1_epi16(0x00FF));
  const __m512i odd = _mm512_srli_epi16(terms, 8);
  _mm512_store_si512(sum, _mm512_adds_epu16(_mm512_load_si512(sum), even));
  _mm512_store_si512(sum + kLanes / 2, _mm512_adds_epu16(_mm512_load_si512(sum + kLanes / 2), odd));
}

// A vector's sums stored in record order.
MB_AVX512_VBMI inline void StoreInRecordOrder(const uint16_t* sum, uint16_t* bounds) {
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

struct BandTerm {
  Table own, below, above;
};

MB_AVX512_VBMI inline BandTerm LoadBandTerm(const BoundTables& tables, int32_t j) {
  return {LoadTable(tables, MB_BandTable(j, 0)), LoadTable(tables, MB_BandTable(j, 1)),
          LoadTable(tables, MB_BandTable(j, 2))};
}

// Band j's term from the codes of bands j − 1, j and j + 1.
MB_AVX512_VBMI inline __m512i BandTermOf(const BandTerm& t, __m512i below, __m512i own,
                                         __m512i above) {
  return _mm512_min_epu8(Look(own, t.own), _mm512_min_epu8(Look(below, t.below), Look(above, t.above)));
}

// Bands j and j + 1 (j odd) for every vector of the block.
MB_AVX512_VBMI void AddBandPair(const uint8_t* rows, const BoundTables& tables, int32_t j,
                                uint16_t* sum) {
  const BandTerm first = LoadBandTerm(tables, j);
  const BandTerm second = LoadBandTerm(tables, j + 1);
  for (int32_t v = 0; v < kVectors; ++v) {
    const __m512i c0 = Codes(rows, j - 1, v);
    const __m512i c1 = Codes(rows, j, v);
    const __m512i c2 = Codes(rows, j + 1, v);
    const __m512i c3 = Codes(rows, j + 2, v);
    Accumulate(sum + v * kLanes, _mm512_adds_epu8(BandTermOf(first, c0, c1, c2),
                                                  BandTermOf(second, c1, c2, c3)));
  }
}

MB_AVX512_VBMI inline __m512i GroupTermOf(const uint8_t* rows, const BoundTables& tables,
                                          int32_t g, int32_t v) {
  return _mm512_adds_epu8(Look(Codes(rows, kHighRow + 2 * g, v), LoadTable(tables, MB_GroupTable(g, 0))),
                          Look(Codes(rows, kLowRow + 2 * g, v), LoadTable(tables, MB_GroupTable(g, 1))));
}

// Groups g and g + 1 (g even) for every vector of the block.
MB_AVX512_VBMI void AddGroupPair(const uint8_t* rows, const BoundTables& tables, int32_t g,
                                 uint16_t* sum) {
  for (int32_t v = 0; v < kVectors; ++v) {
    Accumulate(sum + v * kLanes, _mm512_adds_epu8(GroupTermOf(rows, tables, g, v),
                                                  GroupTermOf(rows, tables, g + 1, v)));
  }
}

MB_AVX512_VBMI void Avx512BlockBounds(const uint8_t* rows, const BoundTables* tables,
                                      int32_t count, uint16_t* const* bounds) {
  alignas(64) uint16_t sums[kMaxBoundSources][kBlockRecords] = {};
  for (int32_t j = 1; j < kLastBandTerm; j += 2) {
    for (int32_t r = 0; r < count; ++r) AddBandPair(rows, tables[r], j, sums[r]);
  }
  for (int32_t g = 0; g < kGroups; g += 2) {
    for (int32_t r = 0; r < count; ++r) AddGroupPair(rows, tables[r], g, sums[r]);
  }
  for (int32_t r = 0; r < count; ++r) {
    for (int32_t v = 0; v < kVectors; ++v) StoreInRecordOrder(sums[r] + v * kLanes, bounds[r] + v * kLanes);
  }
}

}  // namespace

BlockBoundsKernel MB_Avx512BlockBoundsKernel() { return Avx512BlockBounds; }

}  // namespace mb
