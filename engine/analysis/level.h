// Peak levelling of sample buffers, and the shaping of the target voice before its
// database is built (rising gain, three seconds of lead-in silence, fade-in).
#pragma once

#include <cstdint>

#include "mimicbox/mb_limits.h"

namespace mb {

// The peak that levelling scales to (the final voice's normalisation aims at it too).
constexpr double kNormalisedPeak = MB_NORMALISED_PEAK;
// Buffers quieter than these are left at their level: the target voice, and the source voice
// (a recording or each real-time block) before it is analysed and translated.
constexpr int32_t kTVMinimumPeak = 1024;
constexpr int32_t kSVMinimumPeak = 5000;

// In place: scale so the peak becomes kNormalisedPeak, unless the peak is below minimumPeak.
void MB_NormaliseLevel(int16_t* samples, int32_t count, int32_t minimumPeak);

// In place: scale so that `peak` (the peak of these samples, or of a longer stretch they belong
// to) becomes kNormalisedPeak, unless it is below minimumPeak; the same arithmetic as
// MB_NormaliseLevel.
void MB_ScaleToPeak(int16_t* samples, int32_t count, int32_t peak, int32_t minimumPeak);

// Largest |sample|; -32768 counts as 32768.
int32_t MB_PeakOf(const int16_t* samples, int32_t count);

// mb_sub_022: MB_NormaliseLevel on the target voice with kTVMinimumPeak.
void MB_TV_Level();

// mb_sub_023: rising-gain levelling, lead-in silence and fade-in of TVSamples.
// The two flags are accepted and have no effect.
void MB_TV_Shape(bool a, bool b);

}  // namespace mb
