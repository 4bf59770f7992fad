// Peak levelling of sample buffers, and the shaping of the target voice before its
// database is built (rising gain, three seconds of lead-in silence, fade-in).
#pragma once

#include <cstdint>

namespace mb {

// In place: scale so the peak becomes 32000, unless the peak is below minimumPeak.
void MB_NormaliseLevel(int16_t* samples, int32_t count, int32_t minimumPeak);

// mb_sub_022: MB_NormaliseLevel on the target voice with minimum peak 1024.
void MB_TV_Level();

// mb_sub_023: rising-gain levelling, lead-in silence and fade-in of TVSamples.
// The two flags are accepted and have no effect.
void MB_TV_Shape(bool a, bool b);

}  // namespace mb
