#include "engine/synthesis/band_distance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/dsp/simd_level.h"

namespace mb {

namespace {

constexpr int32_t kNeighbourWeight = 25;
constexpr int32_t kCheckEvery = 64;  // bands between early-rejection checks

inline uint32_t BandCost(int32_t below, int32_t same, int32_t above) {
  return static_cast<uint32_t>(
      std::min({kNeighbourWeight * below, same, kNeighbourWeight * above}));
}

// Distance from b to the interval c² … c² + 2c.
inline int32_t CodeDistance(int32_t b, int32_t c) {
  const int32_t low = c * c;
  const int32_t high = low + 2 * c;
  return b < low ? low - b : b > high ? b - high : 0;
}

// Adds the costs of bands first … last of one half to `sum`; stops early once the sum
// reaches the threshold.
uint32_t AddHalfCosts(const uint16_t* source, const uint16_t* target, uint32_t sum,
                      uint32_t threshold) {
  for (int32_t j = kFirstCostBand; j <= kLastCostBand; ++j) {
    const int32_t b = source[j];
    sum += BandCost(std::abs(b - target[j - 1]), std::abs(b - target[j]),
                    std::abs(b - target[j + 1]));
    if ((j & (kCheckEvery - 1)) == 0 && sum >= threshold) return sum;
  }
  return sum;
}

// `codes` holds the code of band `firstCode` first.
uint32_t CodeBound(const uint16_t* source, const uint8_t* codes, int32_t firstCode,
                   int32_t first, int32_t last) {
  uint32_t sum = 0;
  for (int32_t j = first; j <= last; ++j) {
    const int32_t b = source[j];
    const uint8_t* c = codes + (j - firstCode);
    sum += BandCost(CodeDistance(b, c[-1]), CodeDistance(b, c[0]), CodeDistance(b, c[1]));
  }
  return sum;
}

void ScalarFirstBounds(const uint16_t* source, const uint8_t* index, const int32_t* rows,
                       int32_t count, uint32_t* bounds) {
  for (int32_t c = 0; c < count; ++c) {
    bounds[c] = CodeBound(source, index + static_cast<int64_t>(rows[c]) * kIndexCodes, 0,
                          kFirstCostBand, kFirstBoundLastBand);
  }
}

uint32_t ScalarSecondBound(const uint16_t* source, const uint8_t* row) {
  return CodeBound(source, row, kIndexCodes, kSecondBoundFirstBand, kSecondBoundLastBand);
}

uint32_t ScalarDistance(const uint16_t* source, const uint16_t* target, uint32_t threshold) {
  const uint32_t half0 = AddHalfCosts(source, target, 0, threshold);
  if (half0 >= threshold) return half0;
  return std::max(half0, AddHalfCosts(source + kHalfStride, target + kHalfStride, 0, threshold));
}

}  // namespace

uint8_t MB_BandCode(uint16_t value) {
  int32_t c = static_cast<int32_t>(std::sqrt(static_cast<double>(value)));
  while (c * c > value) --c;
  while ((c + 1) * (c + 1) <= value) ++c;
  return static_cast<uint8_t>(c);
}

const DistanceKernel& MB_ScalarDistanceKernel() {
  static constexpr DistanceKernel kernel{ScalarFirstBounds, ScalarSecondBound, ScalarDistance};
  return kernel;
}

const DistanceKernel& MB_DistanceKernel() {
  switch (MB_ActiveSimdLevel()) {
    case SimdLevel::kAVX512:
      return MB_Avx512DistanceKernel();
    case SimdLevel::kAVX2:
      return MB_Avx2DistanceKernel();
    case SimdLevel::kPortable:
      break;
  }
  return MB_ScalarDistanceKernel();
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
