// The monitor's copy of what a real-time run plays: the same samples at a volume in whole
// percent, stored back with the engine's clamp (−32750 … +32750, truncated toward zero).
#pragma once

#include <cstdint>

namespace mb {

constexpr int32_t kLowestMonitorPercent = 0;
constexpr int32_t kHighestMonitorPercent = 200;

bool ValidMonitorPercent(int32_t percent);

// out[i] = in[i] · percent / 100, clamped and truncated; `in` and `out` may be the same buffer.
void ScaleForMonitor(const int16_t* in, int16_t* out, int32_t count, int32_t percent);

}  // namespace mb
