#include "engine/dsp/simd_level.h"

#include <algorithm>
#include <atomic>

namespace mb {

namespace {

SimdLevel Detect() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
    return SimdLevel::kAVX512;
  if (__builtin_cpu_supports("avx2")) return SimdLevel::kAVX2;
  return SimdLevel::kPortable;
}

std::atomic<SimdLevel>& Active() {
  static std::atomic<SimdLevel> active{MB_SupportedSimdLevel()};
  return active;
}

}  // namespace

SimdLevel MB_SupportedSimdLevel() {
  static const SimdLevel supported = Detect();
  return supported;
}

SimdLevel MB_ActiveSimdLevel() { return Active().load(std::memory_order_relaxed); }

void MB_SetSimdLevelForTesting(SimdLevel level) {
  Active().store(std::min(level, MB_SupportedSimdLevel()));
}

}  // namespace mb
