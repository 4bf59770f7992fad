#include "engine/audio/monitor_volume.h"

#include <algorithm>

#include "engine/core/capacities.h"

namespace mb {

bool ValidMonitorPercent(int32_t percent) {
  return percent >= kLowestMonitorPercent && percent <= kHighestMonitorPercent;
}

void ScaleForMonitor(const int16_t* in, int16_t* out, int32_t count, int32_t percent) {
  // The product is exact in an integer; one division, so a whole result stays whole.
  for (int32_t i = 0; i < count; ++i) {
    const double scaled = static_cast<int32_t>(in[i]) * percent / 100.0;
    out[i] = static_cast<int16_t>(std::clamp(scaled, kSampleClampLow, kSampleClampHigh));
  }
}

}  // namespace mb
