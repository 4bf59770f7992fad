#include "engine/synthesis/band_bounds.h"

#include <algorithm>

namespace mb {

namespace {

constexpr uint32_t kNeighbourWeight = 25;
constexpr uint64_t kUnitsNearTheBest = 1000;  // units a bound near the best distance takes
constexpr uint32_t kTermCeiling = 255;

// ⌊x / s⌋ capped at 255 by one multiplication: with m = ⌊2^40 / s⌋ + 1, x·m / 2^40 exceeds
// x / s by less than x / 2^40 < 2^-19 for x < 2^21, while a fraction of x / s below 1 is at
// most 1 − 1/s with s < 2^19; so the floors agree. Terms stay below 2^21 (25 × 65535 and
// sixteen band values), and s below 2^19 (a half's 562 values over 1000).
class TermScale {
 public:
  explicit TermScale(uint32_t s) : multiplier_((uint64_t{1} << 40) / s + 1) {}
  uint8_t operator()(uint32_t x) const {
    return static_cast<uint8_t>(std::min<uint64_t>((x * multiplier_) >> 40, kTermCeiling));
  }

 private:
  uint64_t multiplier_;
};

// Distance from b to code c's interval of `scale`.
uint32_t IntervalDistance(uint32_t b, const CodeScale& scale, int32_t c) {
  const uint32_t low = scale.start[c];
  if (b < low) return low - b;
  if (c + 1 == kCodeLevels) return 0;
  const uint32_t high = std::max(low, scale.start[c + 1] - 1);
  return b > high ? b - high : 0;
}

void FillBandTable(uint32_t b, uint32_t weight, const CodeScale& scale, const TermScale& e,
                   uint8_t* table) {
  for (int32_t c = 0; c < kCodeLevels; ++c) table[c] = e(weight * IntervalDistance(b, scale, c));
}

}  // namespace

uint8_t MB_CodeOf(const CodeScale& scale, uint32_t value) {
  const uint32_t* last = std::upper_bound(scale.start, scale.start + kCodeLevels, value);
  return static_cast<uint8_t>(last - scale.start - 1);
}

uint32_t MB_BoundScale(const uint16_t* source) {
  uint64_t larger = 0;
  for (int32_t m = 0; m < 2; ++m) {
    uint64_t sum = 0;
    for (int32_t j = 1; j <= kLastGroupBand; ++j) sum += source[m * kHalfStride + j];
    larger = std::max(larger, sum);
  }
  return static_cast<uint32_t>(std::max<uint64_t>(1, larger / kUnitsNearTheBest));
}

void MB_BuildBoundTables(const uint16_t* half, uint32_t scale, const CodeScale* scales,
                         BoundTables& tables) {
  const TermScale e(scale);
  for (int32_t j = 1; j <= kLastBandTerm; ++j) {
    const uint32_t b = half[j];
    FillBandTable(b, 1, scales[j], e, tables.entry[MB_BandTable(j, 0)]);
    FillBandTable(b, kNeighbourWeight, scales[j - 1], e, tables.entry[MB_BandTable(j, 1)]);
    FillBandTable(b, kNeighbourWeight, scales[j + 1], e, tables.entry[MB_BandTable(j, 2)]);
  }
  for (int32_t g = 0; g < kGroups; ++g) {
    uint32_t sum = 0;
    for (int32_t j = MB_GroupFirstBand(g); j <= MB_GroupLastBand(g); ++j) sum += half[j];
    const CodeScale& high = scales[kHighRow + 2 * g];
    const CodeScale& low = scales[kLowRow + 2 * g];
    uint8_t* above = tables.entry[MB_GroupTable(g, 0)];
    uint8_t* below = tables.entry[MB_GroupTable(g, 1)];
    for (int32_t c = 0; c < kCodeLevels; ++c) {
      // The sum lies above Σhi3's interval, or below Σlo3's.
      const bool open = c + 1 == kCodeLevels;
      const uint32_t end = open ? UINT32_MAX : std::max(high.start[c], high.start[c + 1] - 1);
      above[c] = e(sum > end ? sum - end : 0);
      below[c] = e(low.start[c] > sum ? low.start[c] - sum : 0);
    }
  }
}

void MB_CoarsenBoundTables(BoundTables& tables) {
  for (int32_t t = 0; t < kTables; ++t) {
    for (int32_t k = 0; k < kCoarseLevels; ++k) {
      const uint8_t* fine = tables.entry[t] + (k << kCoarseShift);
      tables.coarse[t][k] = *std::min_element(fine, fine + (1 << kCoarseShift));
    }
  }
}

}  // namespace mb
