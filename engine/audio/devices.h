// The engine's device layer: four one-block buffers per direction on the wave layer, found
// by polling their done flags. One thread uses a direction at a time (the thread that opened
// it); capture and playback may be open at once on two threads. A device that cannot be used,
// or goes away, is reported through the message callback by the thread that finds it so.
#pragma once

#include <cstdint>

#include "engine/audio/audio_state.h"

namespace mb {

// ---- Capture -----------------------------------------------------------------------------
// Opens device CaptureDeviceId with four queued buffers and starts it; true if open (also
// when it already was). A device that cannot be opened or started is left closed and reported
// (MB_MESSAGE_CAPTURE_UNAVAILABLE + its name).
bool MB_OpenCapture();
// Index (0 … 3) of the filled buffer at the head of CaptureQueue, once it is filled; −1 when
// capture is closed or its device has vanished (reported once: MB_MESSAGE_CAPTURE_LOST + name).
int32_t MB_WaitCaptureBuffer();
// Copies filled buffer `index` (one block) to `destination`, rotates CaptureQueue and gives
// the buffer back to the device. False, copying nothing, for a buffer without memory.
bool MB_TakeCaptureBuffer(int32_t index, int16_t* destination);
// Stops and closes capture; always true.
bool MB_CloseCapture();

// ---- Playback ----------------------------------------------------------------------------
// Opens device PlaybackDeviceId with four prepared buffers; true if open (also when it was).
// A failure is reported as for capture (MB_MESSAGE_PLAYBACK_UNAVAILABLE + name).
bool MB_OpenPlayback();
// Returns once a playback buffer can be written (or playback is closed or gone).
void MB_WaitPlaybackBuffer();
// Queues one block from `samples`; dropped when no buffer is free.
void MB_WritePlaybackBlock(const int16_t* samples);
// Stops at once, discarding queued buffers, and closes; always true.
bool MB_ClosePlayback();
// Open and its device still there; a device found gone is reported once
// (MB_MESSAGE_PLAYBACK_LOST + name).
bool MB_PlaybackUsable();
// Waits until what is queued has been heard: 1.5 s (four blocks) plus the device's latency,
// less when the device goes away meanwhile.
void MB_WaitPlayout();

}  // namespace mb
