/*
 * Defines the DSP state; the test level starts unset, at -1.
 */
#include "engine/dsp/dsp_state.h"

#include "engine/core/capacities.h"

namespace mb {

std::atomic<int32_t> SimdLevelForTesting{-1};
int16_t SVHighPassScratch[kSVCapacity];
int16_t TVHighPassScratch[kTVCapacity];

}  // namespace mb
