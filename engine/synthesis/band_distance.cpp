/*
 * Computes the band distance in plain scalar code: the portable kernel for the standard layout,
 * and a general version for any band count and shift. Both take each band's cost as the least of
 * its same-position difference and 25 times the difference to either neighbour, sum the costs per
 * half and keep the larger half. Both stop early once the threshold is reached.
 */
#include "engine/synthesis/band_distance.h"

#include <algorithm>
#include <cstdlib>

namespace mb {

namespace {

constexpr int32_t kNeighbourWeight = 25;
constexpr int32_t kCheckEvery = 64;  // bands between early-rejection checks

inline uint32_t BandCost(int32_t below, int32_t same, int32_t above) {
  return static_cast<uint32_t>(
      std::min({kNeighbourWeight * below, same, kNeighbourWeight * above}));
}

// Adds the costs of bands first … last of one half to `sum`; stops early once the sum
// reaches the threshold.
uint32_t AddHalfCosts(const uint16_t* source, const uint16_t* target, uint32_t sum,
                      uint32_t threshold) {
  for (int32_t j = kFirstCostBand; j <= kLastCostBand; ++j) {
    const int32_t b = source[j];
    sum += BandCost(std::abs(b - target[j - 1]), std::abs(b - target[j]),
                    std::abs(b - target[j + 1]));
    // Only j = 64, 128 … 512 pass the mask, so there are at most eight checks per half, and the
    // partial sum returned here already reports "reached".
    if ((j & (kCheckEvery - 1)) == 0 && sum >= threshold) return sum;
  }
  return sum;
}

}  // namespace

namespace portable {

uint32_t Distance(const uint16_t* source, const uint16_t* target, uint32_t threshold) {
  const uint32_t half0 = AddHalfCosts(source, target, 0, threshold);
  if (half0 >= threshold) return half0;
  // The second half may also stop early, with a partial sum that is still at least the threshold,
  // so the max keeps the report correct.
  return std::max(half0, AddHalfCosts(source + kHalfStride, target + kHalfStride, 0, threshold));
}

}  // namespace portable

uint32_t MB_ShiftedDistance(const uint16_t* source, const uint16_t* target, int32_t bandCount,
                            int32_t shift, uint32_t threshold) {
  const int64_t count = bandCount;
  const int64_t s = shift;
  auto at = [&](const uint16_t* half, int64_t x) -> int32_t {
    return x >= 0 && x < count ? half[x] : 0;
  };
  uint32_t distance = 0;
  for (int32_t m = 0; m < 2; ++m) {
    const uint16_t* src = source + m * kHalfStride;
    const uint16_t* tgt = target + m * kHalfStride;
    uint32_t sum = 0;
    // The 64-bit indices keep s + count − 2 from overflowing for large shifts; with count 564 and
    // shift 0, j runs 1 … 562.
    for (int64_t j = s + 1; j <= s + count - 2; ++j) {
      const int32_t b = src[j - s];
      sum += BandCost(std::abs(b - at(tgt, j - 1)), std::abs(b - at(tgt, j)),
                      std::abs(b - at(tgt, j + 1)));
    }
    distance = std::max(distance, sum);
    if (distance >= threshold) return distance;
  }
  return distance;
}

}  // namespace mb
