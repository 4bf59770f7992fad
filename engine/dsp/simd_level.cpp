/*
 * Detects the processor's best instruction set once and lets a test lower it. The active level is
 * the stored test choice when there is one, else the detected level.
 */
#include "engine/dsp/simd_level.h"

#include <algorithm>

#include "engine/dsp/dsp_state.h"

namespace mb {

namespace {

SimdLevel Detect() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
    return __builtin_cpu_supports("avx512vbmi") ? SimdLevel::kAVX512VBMI : SimdLevel::kAVX512;
  }
  if (__builtin_cpu_supports("avx2")) return SimdLevel::kAVX2;
  return SimdLevel::kPortable;
}

}  // namespace

SimdLevel MB_SupportedSimdLevel() {
  // A function-local static, so detection runs only on the first call, whichever thread makes it.
  static const SimdLevel supported = Detect();
  return supported;
}

SimdLevel MB_ActiveSimdLevel() {
  const int32_t chosen = SimdLevelForTesting.load(std::memory_order_relaxed);
  return chosen < 0 ? MB_SupportedSimdLevel() : static_cast<SimdLevel>(chosen);
}

void MB_SetSimdLevelForTesting(SimdLevel level) {
  // The min means a test can never pick a level the processor lacks; asking for kAVX512VBMI on an
  // AVX2-only processor stores 1.
  SimdLevelForTesting.store(static_cast<int32_t>(std::min(level, MB_SupportedSimdLevel())),
                            std::memory_order_relaxed);
}

}  // namespace mb
