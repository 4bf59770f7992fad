// The instruction sets the engine's kernels are built for, chosen once at run time from what
// the processor offers. Every level gives identical results; only the speed differs.
//
// Each kernel family keeps one KernelTable: a row of its functions per level, the row of the
// active level picked by MB_ActiveKernels. A kernel built for an instruction set lives in
// namespace mb::<set> (portable, avx2, avx512, avx512vbmi) inside that set's target region
// (simd_target.h).
#pragma once

#include <array>
#include <cstddef>

namespace mb {

// In increasing order: each level's processor has every set of the levels below it.
// kAVX512 is AVX-512 F and BW; kAVX512VBMI adds the byte permutes (VBMI).
enum class SimdLevel { kPortable = 0, kAVX2 = 1, kAVX512 = 2, kAVX512VBMI = 3 };
constexpr std::size_t kSimdLevels = 4;

// The best level this processor supports.
SimdLevel MB_SupportedSimdLevel();

// The level the kernels use now: the supported one, unless a test lowered it.
SimdLevel MB_ActiveSimdLevel();

// Test seam: use `level` (at most the supported one) from now on.
void MB_SetSimdLevelForTesting(SimdLevel level);

// A kernel family's functions per level, in the order of SimdLevel.
template <typename Kernels>
using KernelTable = std::array<Kernels, kSimdLevels>;

// The row of `table` for the active level.
template <typename Kernels>
const Kernels& MB_ActiveKernels(const KernelTable<Kernels>& table) {
  return table[static_cast<std::size_t>(MB_ActiveSimdLevel())];
}

}  // namespace mb
