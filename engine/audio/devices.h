// The engine's device layer: four one-block buffers per direction on the wave layer, found
// by their done flags; a wait blocks until the back end's thread completes a buffer. One thread uses a direction at a time (the thread that opened
// it); capture and playback may be open at once on two threads. A device that cannot be used,
// or goes away, is reported through the message callback by the thread that finds it so.
#pragma once

#include <cstdint>

#include "engine/audio/audio_state.h"

namespace mb {

// What a device is opened for: recording and playing (blocks, the sound server's ample
// buffering), or real time, with little buffering at the server and buffers of a block or of
// a frame (2048 samples, the frame mode).
enum class DeviceUse { Blocks, RealTimeBlocks, RealTimeFrames };

// ---- Capture -----------------------------------------------------------------------------
// Opens device CaptureDeviceId for `use` with four queued buffers and starts it; true if open
// (also when it already was). A device that cannot be opened or started is left closed and
// reported (MB_MESSAGE_CAPTURE_UNAVAILABLE + its name).
bool MB_OpenCapture(DeviceUse use = DeviceUse::Blocks);
// Index (0 … 3) of the filled buffer at the head of CaptureQueue, once it is filled; −1 when
// capture is closed or its device has vanished (reported once: MB_MESSAGE_CAPTURE_LOST + name).
int32_t MB_WaitCaptureBuffer();
// Copies filled buffer `index` (one buffer: a block or a frame) to `destination`, rotates
// CaptureQueue and gives the buffer back to the device. False, copying nothing, for a buffer
// without memory.
bool MB_TakeCaptureBuffer(int32_t index, int16_t* destination);
// Gives back, unread, the oldest filled capture buffer while `newer` newer filled ones wait
// behind it, so that the reader catches up with the device; returns how many were skipped.
int32_t MB_SkipStaleCaptureBuffers(int32_t newer);
// Stops and closes capture; always true.
bool MB_CloseCapture();

// ---- Playback ----------------------------------------------------------------------------
// Opens device PlaybackDeviceId for `use` with four prepared buffers; true if open (also when
// it was). A failure is reported as for capture (MB_MESSAGE_PLAYBACK_UNAVAILABLE + name).
bool MB_OpenPlayback(DeviceUse use = DeviceUse::Blocks);
// Returns once a playback buffer can be written (or playback is closed or gone).
void MB_WaitPlaybackBuffer();
// Queues one whole buffer (a block, or a frame) from `samples`; dropped when no buffer is free.
void MB_WritePlaybackBlock(const int16_t* samples);
// Queues the first `count` samples (at most a buffer) as one buffer; dropped as above.
void MB_WritePlayback(const int16_t* samples, int32_t count);
// Stops at once, discarding queued buffers, and closes; always true.
bool MB_ClosePlayback();
// The next block written after silence is heard from `steadySeconds` (std::chrono::steady_clock)
// on, where the back end can place it (wave::PlayFrom).
void MB_PlaybackFrom(double steadySeconds);
// Open and its device still there; a device found gone is reported once
// (MB_MESSAGE_PLAYBACK_LOST + name).
bool MB_PlaybackUsable();
// How long sound queued now takes to be heard, by the open playback device's own account; 0
// when it is not open.
double MB_PlaybackLatencySeconds();
// Waits until what is queued has been heard: 1.5 s (four blocks) plus the device's latency,
// less when the device goes away meanwhile.
void MB_WaitPlayout();

// ---- Monitor ------------------------------------------------------------------------------
// A real-time run's second playback device, which plays what the output plays. It is not its
// direction's clock device (the output keeps the pace and the delay readout), and nothing waits
// for it: a write that finds its four buffers busy is dropped for the monitor alone. Failures
// and losses are reported as for playback.
bool MB_OpenMonitor(int32_t device, DeviceUse use);
void MB_WriteMonitor(const int16_t* samples, int32_t count);
void MB_MonitorFrom(double steadySeconds);
// Open, and its device found gone (reported once, MB_MESSAGE_PLAYBACK_LOST + name).
bool MB_MonitorLost();
void MB_CloseMonitor();

}  // namespace mb
