// The real-time frame mode's translation of one captured frame (2048 samples): the same
// analysis, search and splice as a block's, with the block's two levelling steps done by level
// followers over the last 16384 samples, since a frame cannot see its block:
//  - in:  the frame is scaled so that the peak of the last 16384 captured samples (this frame's
//         among them) becomes 32000, unless that peak is below 5000 (MB_ScaleToPeak);
//  - out: the translation is scaled by min(1.5, 32000 / peak) (1.5 for a peak of 0), the peak
//         being that of the last 16384 samples the calculation wrote, before this scaling
//         (MB_FV_ScaleOutput).
// Samples before the run count as silence. The frame is translated with the two levelled frames
// before it as its source, so that its high band (the source's content above 5600 Hz) is
// filtered with the sound before it, as a record inside a block is. Runs on the frame thread;
// the state is FrameTranslation in audio_state.h.
#pragma once

#include <cstdint>

namespace mb {

// Clears the followers and the source (the start of a run).
void MB_ResetFrameTranslation();

// Translates `captured` (2048 samples) into `output` (2048 samples): silence where the
// calculation found nothing. Continues the calculation's joining state.
void MB_TranslateFrame(const int16_t* captured, int16_t* output);

}  // namespace mb
