// The audio subsystem's engine-wide state: the device numbers and open devices, the recording
// meter, the real-time pipeline's blocks, hand-offs, flags and threads, the replay store and
// the mix-in ring. Defined once in audio_state.cpp; static and zero at load (only the device
// buffers' memory is allocated, at each open, and freed at its close).
//
// Grouped by what guards it: the one thread that uses it, a lock, or an atomic with its
// writer and readers named.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/capacities.h"
#include "engine/audio/noise_gate.h"
#include "engine/core/spectrum_record.h"
#include "platform/wave/wave.h"

namespace mb {

constexpr int32_t kDeviceBuffers = 4;

// ---- Device numbers for the next open: set by mb_sub_061 / mb_sub_062 on any thread, read
// when a device is opened.
extern std::atomic<int32_t> CaptureDeviceId;
extern std::atomic<int32_t> PlaybackDeviceId;

// ---- Open devices: each direction belongs to the thread that opened it (a recording or
// playing operation, or a real-time thread) until it closes it. The wave layer sets a header's
// `done` (release) when it has finished with the buffer; the owner reads it (acquire).
// The buffers and the handle of one direction, allocated at each open, released at its close.
// Plain pointers: nothing here is destroyed at process exit, when a real-time thread may still
// be closing its device.
struct DeviceBuffers {
  wave::Header* headers;
  int16_t* memory[kDeviceBuffers];
  wave::Device* handle;
  char name[32];  // the device's name at the open, for the reports that name it
  bool lost;      // found gone (and reported) since the open
  int32_t samples;  // samples per buffer: a block, or a frame in the real-time frame mode
};
extern wave::Header CaptureHeaders[kDeviceBuffers];
extern int32_t CaptureQueue[kDeviceBuffers];  // fill order; element 0 completes next
extern DeviceBuffers CaptureDevice;           // CaptureHeaders, their memory, the handle
extern wave::Header PlaybackHeaders[kDeviceBuffers];
extern int32_t PlaybackBuffersUsed;  // buffers written since the open (0 … 4)
extern DeviceBuffers PlaybackDevice;
// A real-time run's monitor: a second playback device, the playing thread's (the playback or
// the frame thread) from its open at the run's start to its close at the run's end.
extern wave::Header MonitorHeaders[kDeviceBuffers];
extern int32_t MonitorBuffersUsed;
extern DeviceBuffers MonitorDevice;
// Written by the owner's open and close; read by it, and by anyone asking whether it is open.
extern std::atomic<bool> CaptureOpen;
extern std::atomic<bool> PlaybackOpen;
extern std::atomic<bool> MonitorOpen;

// ---- Recording: used by one recording thread at a time (source or target recording, or the
// real-time capture thread). None is reset between recordings except as the loops say.
extern int32_t VolumePeak;           // largest |sample| since the last volume message
extern int32_t VolumeSampleCounter;  // samples examined since the last volume message
extern int32_t RecordedSampleTotal;  // samples recorded since the recording began, saturating

// ---- Playing a final-voice file (mb_sub_057), on that operation's thread.
extern int16_t FVFileSamples[];  // kFVFileCapacity

// ---- Real-time pipeline: blocks of kRealTimeBlockCapacity, of which the first block is used.
// While a run goes on, each of these belongs to one thread:
extern int16_t CaptureBlock[];    // capture thread: the block being recorded
extern int16_t WorkBlock[];       // processing thread: the block being translated
extern int16_t ProcessedBlock[];  // processing thread: its translation
extern int16_t PlayBlock[];       // playback thread: the block being played
// The two hand-offs, each written by one thread and taken by the next: the block and its ready
// flag change together under the lock (its release/acquire orders the block with the flag);
// the flag is polled or waited on without the lock.
extern std::mutex CaptureHandoffLock;
extern int16_t CaptureHandoff[];  // capture thread → processing thread
extern std::atomic<bool> CaptureHandoffReady;
extern std::mutex PlaybackHandoffLock;
extern int16_t PlaybackHandoff[];  // processing thread → playback thread
extern std::atomic<bool> PlaybackHandoffReady;
// Set by mb_sub_004 on the controlling thread, cleared by mb_sub_003; read by the threads.
extern std::atomic<bool> RealTimeStopRequest;
// Set by mb_sub_003, cleared by mb_sub_004 or the capture thread; read by mb_sub_005.
extern std::atomic<bool> RealTimeRunning;
// Each set by its thread at the top of every pass of its loop, cleared by mb_sub_003.
extern std::atomic<bool> CaptureThreadReady;
extern std::atomic<bool> ProcessThreadReady;
extern std::atomic<bool> PlaybackThreadReady;
// Every change of a pipeline flag above is followed by a notification of RealTimeSignal. The
// changer takes RealTimeSignalLock after its change and a waiter tests its condition under
// it, so no change is missed between a test and the wait.
extern std::mutex RealTimeSignalLock;
extern std::condition_variable RealTimeSignal;
// The threads of the last run, kept so that the next start (or the process's end) joins them;
// guarded by RealTimeThreadsLock.
extern std::mutex RealTimeThreadsLock;
extern std::thread ProcessThread;
extern std::thread PlaybackThread;
extern std::thread CaptureThread;

// ---- Real-time frame mode (frame_translation.h): the frame thread's own while a run goes on.
constexpr int32_t kLevelWindowSamples = 16384;  // what the followers look back over
constexpr int32_t kFrameSourceSamples = 3 * kFrameSamples;  // a frame and the two before it
struct FrameTranslationState {
  int16_t input[kLevelWindowSamples];   // the last captured samples, a frame at a time
  int16_t output[kLevelWindowSamples];  // the last samples the calculation wrote, unscaled
  int32_t position;                     // where both windows take the next frame
  int16_t source[kFrameSourceSamples];  // the last three levelled frames, the newest last
};
extern FrameTranslationState FrameTranslation;
// Block mode: the captured blocks skipped before the first, stale at the start. Written by the
// capture thread before its first hand-off, read by the playback thread after it.
extern std::atomic<int32_t> FirstBlockSkipped;
// What the frame mode gave up to keep its delay, over the current or last run: cleared by a
// start before its threads, counted by the frame thread, read on any thread.
extern std::atomic<int64_t> LateFramesDropped;      // frames cut (wholly or in part): too late
extern std::atomic<int64_t> CapturedFramesSkipped;  // captured frames skipped: processing behind
extern std::atomic<int64_t> UnplayedSamples;        // captured samples never played for either

// ---- Noise gate of real-time capture (off at load): set by mbx_realtime_set_gate on any
// thread, read when a run starts. RealTimeGate is the processing (or frame) thread's own while a
// run goes on: made from the two settings at its start, so a change takes effect at the next.
extern std::atomic<bool> RealTimeGateOn;
extern std::atomic<double> RealTimeGateThresholdDb;
extern std::optional<NoiseGate> RealTimeGate;

// ---- Monitor of real time (off at load): set by mbx_realtime_set_monitor on any thread, read
// when a run starts. A device below 0 is no monitor.
extern std::atomic<int32_t> RealTimeMonitorDevice;
extern std::atomic<int32_t> RealTimeMonitorPercent;
// The playing thread's own while a run goes on: the volume read at the run's start, and what
// it plays at that volume (a block or a frame).
extern int32_t MonitorPercent;
extern int16_t MonitorBlock[];  // kRealTimeBlockCapacity

// ---- Replay store: appended by the real-time playback thread, played and saved by later
// operations. RealTimeReplayLength is stored after the samples below it, and read on any
// thread (mb_sub_080).
extern int16_t RealTimeReplay[];  // kRealTimeReplayCapacity
extern std::atomic<int32_t> RealTimeReplayLength;

// ---- Mix-in ring: mb_sub_081 adds into it on its caller's thread while the playback thread
// mixes it into what it plays; both, and the processing thread's clearing at a start, hold
// MixRingLock.
extern std::mutex MixRingLock;
extern int16_t MixRing[];  // kMixRingCapacity
extern int32_t MixRingPosition;
// The WAV file mb_sub_081 adds, on that export's thread.
extern int16_t MixLoadBuffer[];  // kMixRingCapacity

}  // namespace mb
