/*
 * Defines, with static storage, the audio state declared in the header: device numbers, each
 * direction's headers and buffer descriptor, the meter counters, the real-time blocks, hand-offs,
 * flags and threads, the frame-mode, replay, gate and monitor settings, and the mix ring. A
 * file-local object at the end stops and joins the real-time threads when the process exits.
 */
#include "engine/audio/audio_state.h"

#include "engine/audio/realtime.h"

namespace mb {

std::atomic<int32_t> CaptureDeviceId{0};
std::atomic<int32_t> PlaybackDeviceId{0};

wave::Header CaptureHeaders[kDeviceBuffers];
int32_t CaptureQueue[kDeviceBuffers];
// Each direction starts with its own header array, no memory or handle, an empty name, not lost,
// and one block per buffer, until an open fills in the rest.
DeviceBuffers CaptureDevice{CaptureHeaders, {}, nullptr, {}, false, kBlockSamples};
wave::Header PlaybackHeaders[kDeviceBuffers];
int32_t PlaybackBuffersUsed = 0;
DeviceBuffers PlaybackDevice{PlaybackHeaders, {}, nullptr, {}, false, kBlockSamples};
wave::Header MonitorHeaders[kDeviceBuffers];
int32_t MonitorBuffersUsed = 0;
DeviceBuffers MonitorDevice{MonitorHeaders, {}, nullptr, {}, false, kBlockSamples};
std::atomic<bool> CaptureOpen{false};
std::atomic<bool> PlaybackOpen{false};
std::atomic<bool> MonitorOpen{false};

int32_t VolumePeak = 0;
int32_t VolumeSampleCounter = 0;
int32_t RecordedSampleTotal = 0;

int16_t FVFileSamples[kFVFileCapacity];

int16_t CaptureBlock[kRealTimeBlockCapacity];
int16_t WorkBlock[kRealTimeBlockCapacity];
int16_t ProcessedBlock[kRealTimeBlockCapacity];
int16_t PlayBlock[kRealTimeBlockCapacity];
std::mutex CaptureHandoffLock;
int16_t CaptureHandoff[kRealTimeBlockCapacity];
std::atomic<bool> CaptureHandoffReady{false};
std::mutex PlaybackHandoffLock;
int16_t PlaybackHandoff[kRealTimeBlockCapacity];
std::atomic<bool> PlaybackHandoffReady{false};
std::atomic<bool> RealTimeStopRequest{false};
std::atomic<bool> RealTimeRunning{false};
std::atomic<bool> CaptureThreadReady{false};
std::atomic<bool> ProcessThreadReady{false};
std::atomic<bool> PlaybackThreadReady{false};
std::mutex RealTimeSignalLock;
std::condition_variable RealTimeSignal;
std::mutex RealTimeThreadsLock;
std::thread ProcessThread;
std::thread PlaybackThread;
std::thread CaptureThread;

FrameTranslationState FrameTranslation;
std::atomic<int32_t> FirstBlockSkipped{0};
std::atomic<int64_t> LateFramesDropped{0};
std::atomic<int64_t> CapturedFramesSkipped{0};
std::atomic<int64_t> UnplayedSamples{0};

int16_t RealTimeReplay[kRealTimeReplayCapacity];
std::atomic<int32_t> RealTimeReplayLength{0};

std::atomic<bool> RealTimeGateOn{false};
std::atomic<double> RealTimeGateThresholdDb{0.0};
std::optional<NoiseGate> RealTimeGate;
// Starts with no monitor, since a device below 0 means none, and at full volume.
std::atomic<int32_t> RealTimeMonitorDevice{-1};
std::atomic<int32_t> RealTimeMonitorPercent{100};
int32_t MonitorPercent = 100;
int16_t MonitorBlock[kRealTimeBlockCapacity];

std::mutex MixRingLock;
int16_t MixRing[kMixRingCapacity];
int32_t MixRingPosition = 0;
int16_t MixLoadBuffer[kMixRingCapacity];

namespace {

// Destroyed before the thread handles above (the objects of one file go in reverse order):
// the threads of the last run end before the process does, and before their handles go.
struct JoinRealTimeThreadsAtExit {
  // The stop request is what the threads watch to leave their loops, so it is set before they are
  // joined; joining first could wait on threads still running.
  ~JoinRealTimeThreadsAtExit() {
    MB_RealTime_Stop();
    MB_RealTime_Join();
  }
} joinRealTimeThreadsAtExit;

}  // namespace

}  // namespace mb
