#include "engine/synthesis/band_distance.h"

#include <algorithm>
#include <cstdlib>

namespace mb {

namespace {

constexpr int32_t kNeighbourWeight = 25;
constexpr int32_t kCheckEvery = 64;  // bands between early-rejection checks

inline uint32_t BandCost(int32_t b, int32_t below, int32_t same, int32_t above) {
  const int32_t low = kNeighbourWeight * std::abs(b - below);
  const int32_t high = kNeighbourWeight * std::abs(b - above);
  return static_cast<uint32_t>(std::min({low, std::abs(b - same), high}));
}

// Adds the costs of bands first … last of one half to `sum`; stops early once the sum
// reaches the threshold.
uint32_t AddHalfCosts(const uint16_t* source, const uint16_t* target, int32_t first,
                      int32_t last, uint32_t sum, uint32_t threshold) {
  for (int32_t j = first; j <= last; ++j) {
    sum += BandCost(source[j], target[j - 1], target[j], target[j + 1]);
    if ((j & (kCheckEvery - 1)) == 0 && sum >= threshold) return sum;
  }
  return sum;
}

void ScalarPrefixCosts(const uint16_t* source, const uint16_t* compact, const int32_t* rows,
                       int32_t count, uint32_t* costs) {
  for (int32_t c = 0; c < count; ++c) {
    const uint16_t* target = compact + static_cast<int64_t>(rows[c]) * kPrefixWords;
    uint32_t sum = 0;
    for (int32_t j = kFirstCostBand; j <= kPrefixLastBand; ++j)
      sum += BandCost(source[j], target[j - 1], target[j], target[j + 1]);
    costs[c] = sum;
  }
}

uint32_t ScalarDistance(const uint16_t* source, const uint16_t* target, uint32_t prefixCost,
                        uint32_t threshold) {
  const uint32_t half0 =
      AddHalfCosts(source, target, kPrefixLastBand + 1, kLastCostBand, prefixCost, threshold);
  if (half0 >= threshold) return half0;
  const uint32_t half1 = AddHalfCosts(source + kHalfStride, target + kHalfStride,
                                      kFirstCostBand, kLastCostBand, 0, threshold);
  return std::max(half0, half1);
}

}  // namespace

const DistanceKernel& MB_ScalarDistanceKernel() {
  static constexpr DistanceKernel kernel{ScalarPrefixCosts, ScalarDistance};
  return kernel;
}

bool MB_HasAvx2() { return __builtin_cpu_supports("avx2"); }

bool MB_HasAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

const DistanceKernel& MB_DistanceKernel() {
  static const DistanceKernel& kernel = MB_HasAvx512() ? MB_Avx512DistanceKernel()
                                        : MB_HasAvx2() ? MB_Avx2DistanceKernel()
                                                       : MB_ScalarDistanceKernel();
  return kernel;
}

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
    for (int64_t j = s + 1; j <= s + count - 2; ++j)
      sum += BandCost(src[j - s], at(tgt, j - 1), at(tgt, j), at(tgt, j + 1));
    distance = std::max(distance, sum);
    if (distance >= threshold) return distance;
  }
  return distance;
}

}  // namespace mb
