// The instruction-set levels this machine can run, portable first: every optimised kernel is
// compared with its reference at each of them.
#pragma once

#include <vector>

#include "engine/dsp/simd_level.h"

namespace mb::test {

inline std::vector<SimdLevel> SupportedLevels() {
  std::vector<SimdLevel> levels;
  for (SimdLevel level :
       {SimdLevel::kPortable, SimdLevel::kAVX2, SimdLevel::kAVX512, SimdLevel::kAVX512VBMI}) {
    if (level <= MB_SupportedSimdLevel()) levels.push_back(level);
  }
  return levels;
}

}  // namespace mb::test
