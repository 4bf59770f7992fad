// The band distance of the synthesis search, in integer arithmetic.
//
// A half's cost is the sum, over source bands j, of min(25|B − T(j−1)|, |B − T(j)|,
// 25|B − T(j+1)|); a candidate's distance is the larger of its two halves' costs. Every band
// cost is a non-negative integer below 65536, so sums are exact in 32 bits and a partial sum
// that reaches a threshold already proves that the whole distance reaches it.
//
// Kernels report "reached" by returning some value >= threshold; a distance below the
// threshold is always returned exactly.
#pragma once

#include <cstdint>

#include "engine/core/spectrum_record.h"
#include "engine/dsp/simd_level.h"

namespace mb {

// The standard layout (bandCount 564, band shift 0): bands 1 … 562 of each half count.
constexpr int32_t kFirstCostBand = 1;
constexpr int32_t kLastCostBand = kBandsPerFrame - 2;  // 562
struct DistanceKernel {
  // Distance of the target record's bands.
  uint32_t (*distance)(const uint16_t* source, const uint16_t* target, uint32_t threshold);
};

#define MB_DECLARE_DISTANCE_KERNEL(isa)                                                    \
  namespace isa {                                                                          \
  uint32_t Distance(const uint16_t* source, const uint16_t* target, uint32_t threshold); \
  }
MB_DECLARE_DISTANCE_KERNEL(portable)  // plain loops (band_distance.cpp)
MB_DECLARE_DISTANCE_KERNEL(avx2)      // band_distance_kernel.inc
MB_DECLARE_DISTANCE_KERNEL(avx512)
#undef MB_DECLARE_DISTANCE_KERNEL

inline constexpr KernelTable<DistanceKernel> kDistanceKernels = {{
    {portable::Distance},
    {avx2::Distance},
    {avx512::Distance},
    {avx512::Distance},
}};

// The portable kernel, which runs everywhere.
inline const DistanceKernel& MB_ScalarDistanceKernel() {
  return kDistanceKernels[static_cast<size_t>(SimdLevel::kPortable)];
}
// The kernel of the active instruction-set level, chosen at each call.
inline const DistanceKernel& MB_DistanceKernel() { return MB_ActiveKernels(kDistanceKernels); }

// Any band count up to 600 and any band shift S: source band j − S (j = S+1 … S+C−2) against
// target bands j−1 … j+1, where target positions outside 0 … C−1 count as 0.
uint32_t MB_ShiftedDistance(const uint16_t* source, const uint16_t* target, int32_t bandCount,
                            int32_t shift, uint32_t threshold);

}  // namespace mb
