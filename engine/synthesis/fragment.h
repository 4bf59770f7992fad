// Building and splicing the fragments of the final voice: each matched record adds 2048
// samples, the first 512 crossfaded with the tail of the previous fragment.
#pragma once

#include <cstdint>

#include "engine/core/capacities.h"
#include "engine/core/spectrum_record.h"

namespace mb {

// The span of the chosen target record: 2048 samples appended, then kCrossfadeSamples that the
// next fragment crossfades from.
constexpr int32_t kFragmentSamples = kRecordSpan;
constexpr int32_t kOutputLimit = kFVUsable;

// Fragment[i] = TVFilteredSamples[targetOffset + i]; positions outside the target voice give 0.
void MB_FV_CutFragment(int32_t targetOffset, int16_t* fragment);

// Mixes highBand[i] (single precision, 0.35000002 against 0.65) into the fragment; samples
// from `available` on count as 0.
void MB_FV_MixHighBand(const int16_t* highBand, int32_t available, int16_t* fragment);

// Crossfades the fragment onto PreviousTail and appends 2048 samples to the output (as many
// as the output limit allows), then keeps the fragment's last 512 samples as PreviousTail.
void MB_FV_AppendFragment(const int16_t* fragment, int16_t* output, int32_t& outputLength);

// Scales output[0 … length − 1] so its peak becomes 32000, by at most 1.5.
// Scales `length` samples by min(1.5, 32000 / peak) (1.5 for a peak of 0), clamped and
// truncated: MB_FV_NormaliseOutput with the peak of a longer stretch they belong to.
void MB_FV_ScaleOutput(int16_t* output, int32_t length, int32_t peak);
void MB_FV_NormaliseOutput(int16_t* output, int32_t length);

// Clamped to −32750 … +32750 and truncated toward zero.
int16_t MB_ClampToSample(double value);

}  // namespace mb
