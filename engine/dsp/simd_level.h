// The instruction sets the engine's kernels are built for, chosen once at run time from what
// the processor offers. Every level gives identical results; only the speed differs.
#pragma once

namespace mb {

enum class SimdLevel { kPortable = 0, kAVX2 = 1, kAVX512 = 2 };

// The best level this processor supports.
SimdLevel MB_SupportedSimdLevel();

// The level the kernels use now: the supported one, unless a test lowered it.
SimdLevel MB_ActiveSimdLevel();

// Test seam: use `level` (at most the supported one) from now on.
void MB_SetSimdLevelForTesting(SimdLevel level);

}  // namespace mb
