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

namespace mb {

// The standard layout (bandCount 564, band shift 0): bands 1 … 562 of each half count.
constexpr int32_t kFirstCostBand = 1;
constexpr int32_t kLastCostBand = kBandsPerFrame - 2;  // 562
struct DistanceKernel {
  // Distance of the target record's bands.
  uint32_t (*distance)(const uint16_t* source, const uint16_t* target, uint32_t threshold);
};

// Plain loops; runs everywhere.
const DistanceKernel& MB_ScalarDistanceKernel();
// AVX2 and AVX-512 (BW); only where the processor has them.
const DistanceKernel& MB_Avx2DistanceKernel();
const DistanceKernel& MB_Avx512DistanceKernel();
// The kernel of the active instruction-set level (MB_ActiveSimdLevel), chosen at each call.
const DistanceKernel& MB_DistanceKernel();

// Any band count up to 600 and any band shift S: source band j − S (j = S+1 … S+C−2) against
// target bands j−1 … j+1, where target positions outside 0 … C−1 count as 0.
uint32_t MB_ShiftedDistance(const uint16_t* source, const uint16_t* target, int32_t bandCount,
                            int32_t shift, uint32_t threshold);

}  // namespace mb
