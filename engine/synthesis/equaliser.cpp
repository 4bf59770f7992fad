/*
 * Holds the eight equaliser gains under EQGainsLock. Setting copies them in; taking repairs any
 * out-of-range value in the shared array itself and then copies the set out; weighting scales both
 * halves of a record's bands by those gains into 16-bit words.
 */
#include "engine/synthesis/equaliser.h"

#include <algorithm>
#include <mutex>

#include "engine/core/engine_state.h"
#include "engine/synthesis/calculate.h"
#include "mimicbox/mb_limits.h"

namespace mb {

namespace {

constexpr double kGainLow = MB_EQ_GAIN_MIN;
constexpr double kGainHigh = MB_EQ_GAIN_MAX;
constexpr double kBandCeiling = 65407.0;

}  // namespace

void MB_FV_SetEQGains(const double* gains) {
  std::lock_guard<std::mutex> lock(EQGainsLock);
  std::copy_n(gains, MB_EQ_BANDS, EQGains);
}

void MB_FV_TakeGains(double (&gains)[MB_EQ_BANDS]) {
  std::lock_guard<std::mutex> lock(EQGainsLock);
  for (double& g : EQGains) {
    if (!(g >= kGainLow && g <= kGainHigh)) g = 1.0;  // NaN too: it is no gain in range
  }
  std::copy_n(EQGains, MB_EQ_BANDS, gains);
}

void MB_FV_WeightRecord(const SpectrumRecord& record, const double (&gains)[MB_EQ_BANDS], uint16_t* out) {
  const int32_t count = std::min<int32_t>(record.bandCount, kHalfStride);
  std::fill_n(out, 2 * kHalfStride, uint16_t{0});
  for (int32_t h = 0; h < 2; ++h) {
    for (int32_t k = 0; k < count; ++k) {
      const double gain = gains[MB_EQ_GAIN_OF_BAND(k)];
      // The cap keeps the product below 65536, so the truncating cast to uint16_t is defined; e.g.
      // gain 9.99 on a band of 8000 gives 79920, stored as 65407.
      const double v = std::min(gain * record.bands[h * kHalfStride + k], kBandCeiling);
      out[h * kHalfStride + k] = static_cast<uint16_t>(v);
    }
  }
}

}  // namespace mb
