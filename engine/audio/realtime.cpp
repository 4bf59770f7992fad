#include "engine/audio/realtime.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "engine/audio/audio_state.h"
#include "engine/audio/devices.h"
#include "engine/audio/frame_translation.h"
#include "engine/audio/loops.h"
#include "engine/audio/monitor_volume.h"
#include "engine/core/engine_state.h"
#include "engine/core/start_failure.h"
#include "engine/files/wav_file.h"
#include "engine/synthesis/calculate.h"
#include "engine/synthesis/synthesis_workers.h"
#include "mimicbox/mb_reports.h"

namespace mb {

namespace {

constexpr int32_t kReplayMinutes = 30;
constexpr int32_t kReplayLimit = kReplayMinutes * 60 * kSampleRate - kBlockSamples;  // less a block

// Capture to sound, from the first sample of a block or frame to its being heard: the block
// or frame itself, the time allowed for translating it (a block's p99 at quality 1 is about
// 20 ms, a frame's about 9 ms, on a busy two-core machine), and the device's own buffering for
// real time (pulse_stream.cpp: 30 ms queued at the server, asked for more every 5 ms; the frame
// mode takes the device's own account where it is longer, as through PortAudio).
constexpr double kRealTimeDeviceSeconds = 0.035;
constexpr double kBlockModeDelaySeconds = 0.3715 + 0.035 + kRealTimeDeviceSeconds;
constexpr double kFrameSeconds = 0.0464 + 0.030;
// How far the frame mode's delay may rise above its aim before sound is cut to bring it back.
constexpr double kFrameModeDelayTolerance = 0.010;

double SteadyNowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// When capture sample `sample` (counted since the device opened) is to be heard: a fixed
// delay after it entered the capture device, on the device's clock; 0 when the clock cannot
// tell. Read from the clock at each use, so that sound the capture device lost meanwhile (it
// is not counted) moves the later samples' times with it.
double HeardAt(int64_t sample, double delaySeconds) {
  const wave::DeviceClock capture = wave::CurrentClock(wave::Direction::Capture);
  if (!capture.valid) return 0;
  return capture.seconds - static_cast<double>(capture.frames - 1 - sample) / kSampleRate +
         delaySeconds;
}

// The first sound of a run is placed at its time, whatever the start left in the queues (how
// long the first translation took, where the sound server's requests fell): the delay is then
// the same on every start, and the monitor's the same as the output's.
void ScheduleFirstSound(double heardAt) {
  if (heardAt <= 0) return;
  MB_PlaybackFrom(heardAt);
  MB_MonitorFrom(heardAt);
}

// The run's monitor, when one is set: opened beside the output at the start, at the volume set
// then. False when it is set and cannot be opened (reported).
bool OpenRunMonitor(DeviceUse use) {
  const int32_t device = RealTimeMonitorDevice.load();
  MonitorPercent = RealTimeMonitorPercent.load();
  return device < 0 || MB_OpenMonitor(device, use);
}

// What the output has just been given goes to the monitor too, at its volume.
void PlayOnMonitor(const int16_t* samples, int32_t count) {
  if (!MonitorOpen.load()) return;
  ScaleForMonitor(samples, MonitorBlock, count, MonitorPercent);
  MB_WriteMonitor(MonitorBlock, count);
}

// Wakes whoever waits for a pipeline flag; follows every change of one.
void Signal() {
  { std::lock_guard<std::mutex> guard(RealTimeSignalLock); }
  RealTimeSignal.notify_all();
}

void SetFlag(std::atomic<bool>& flag, bool value) {
  flag.store(value);
  Signal();
}

template <typename Condition>
void WaitUntil(Condition condition) {
  std::unique_lock<std::mutex> lock(RealTimeSignalLock);
  RealTimeSignal.wait(lock, condition);
}

bool Stopping() { return RealTimeStopRequest.load(); }

// Copies a block into a hand-off and raises its flag, or out of it and lowers the flag.
void HandOver(std::mutex& lock, const int16_t* from, int16_t* to, std::atomic<bool>& ready, bool raise) {
  {
    std::lock_guard<std::mutex> guard(lock);
    std::copy_n(from, kBlockSamples, to);
    ready.store(raise);
  }
  Signal();
}

int16_t SaturatedSum(int32_t a, int32_t b) {
  return static_cast<int16_t>(std::clamp(a + b, -32768, 32767));
}

// Adds the ring into `count` samples about to be played, clearing what it consumed.
void MixInRing(int16_t* block, int32_t count) {
  std::lock_guard<std::mutex> guard(MixRingLock);
  for (int32_t i = 0; i < count; ++i) {
    int16_t& ring = MixRing[(MixRingPosition + i) % kMixRingCapacity];
    block[i] = SaturatedSum(block[i], ring);
    ring = 0;
  }
  MixRingPosition = (MixRingPosition + count) % kMixRingCapacity;
}

// What the processing side clears at the start of a run, in either mode.
void ResetRunState() {
  MB_ResetJoiningState();
  RealTimeGate.reset();
  if (RealTimeGateOn.load()) RealTimeGate = NoiseGate::Make(RealTimeGateThresholdDb.load());
  std::lock_guard<std::mutex> guard(MixRingLock);
  std::fill_n(MixRing, kMixRingCapacity, int16_t{0});
  MixRingPosition = 0;
}

// The frame mode's answer to a frame that comes too late: its first sample is to be heard at
// `heardAt`, and sound queued now is heard after the device's buffering. What of the frame
// would come after its time is cut from its front (the device plays silence there meanwhile),
// so that the rest, and every later frame, is heard at the run's delay. Returns the samples to
// cut.
int32_t SamplesToCut(double heardAt, double deviceSeconds) {
  const double late = SteadyNowSeconds() + deviceSeconds - heardAt;
  if (heardAt <= 0 || late <= 0) return 0;
  return static_cast<int32_t>(std::min<double>(late * kSampleRate, kFrameSamples));
}

// The frame mode's answer to sound heard later than the run's delay (a start that came late, or
// a playback device whose clock runs slower than the capture device's, as two devices' clocks
// do by some tens of parts per million, and two null sinks of one sound server by over a
// hundred): as much is cut, at most a frame, once what was cut for it last has been heard, so
// that a cut is not made twice. A drift is so cut a few samples at a time. `written` counts the
// samples queued so far, `settledAt` the count whose playing ends the last such cut.
int32_t ExcessToCut(int64_t written, int64_t& settledAt, double aimSeconds) {
  const wave::DeviceClock playback = wave::CurrentClock(wave::Direction::Playback);
  double delay = 0;
  if (!playback.valid || playback.frames < settledAt ||
      !wave::CaptureToSoundSeconds(wave::CurrentClock(wave::Direction::Capture), playback,
                                   UnplayedSamples.load(), delay)) {
    return 0;
  }
  const double excess = delay - aimSeconds - kFrameModeDelayTolerance;
  if (excess <= 0) return 0;
  settledAt = written + kFrameSamples;
  return static_cast<int32_t>(std::min<double>(excess * kSampleRate, kFrameSamples));
}

// Plays the part of a translated frame that is not cut, and stores it for replay. Only a cut
// for lateness counts as a late frame; a cut for the clocks' drift does not.
void PlayFrame(int16_t* frame, int32_t lateCut, int32_t driftCut) {
  const int32_t cut = std::max(lateCut, driftCut);
  if (lateCut > 0) LateFramesDropped.fetch_add(1);
  UnplayedSamples.fetch_add(cut);
  if (cut >= kFrameSamples) return;
  MB_WaitPlaybackBuffer();
  MB_WritePlayback(frame + cut, kFrameSamples - cut);
  PlayOnMonitor(frame + cut, kFrameSamples - cut);
  MB_ReportProgress(0, 0, MB_TAG_FV_PLAY);
  MB_RealTime_AppendToReplay(frame + cut, kFrameSamples - cut);
}

// Captured sound through the noise gate, when it is on, before it is levelled: quiet noise is
// neither levelled up nor imitated. The volume meter has seen it ungated.
void GateCapture(int16_t* samples, int32_t count) {
  if (RealTimeGate) RealTimeGate->Process(samples, samples, count);
}

// Level, analyse and translate WorkBlock into ProcessedBlock.
void TranslateBlock() {
  int32_t written = 0;
  MB_FV_TranslateSamples(WorkBlock, kBlockSamples, ProcessedBlock, written);
  // Samples the calculation did not write go on as silence, never as an earlier block's.
  std::fill(ProcessedBlock + std::clamp(written, 0, kBlockSamples), ProcessedBlock + kBlockSamples,
            int16_t{0});
}

void JoinThreads() {
  for (std::thread* thread : {&ProcessThread, &PlaybackThread, &CaptureThread}) {
    if (thread->joinable()) thread->join();
  }
}

// Starts one thread and waits until it has reached its loop. False when the thread could not
// be created (reported) or the run ended meanwhile (a device could not be used).
bool Launch(std::thread& handle, uint32_t (*procedure)(), std::atomic<bool>& ready) {
  const std::string failure = MB_StartThread(handle, procedure);
  if (!failure.empty()) {
    MB_ReportStartFailed(failure);
    return false;
  }
  WaitUntil([&ready] { return ready.load() || Stopping(); });
  return !Stopping();
}

// Blocks: consumers first, so the processing state is clear and the playback device open
// before capture begins. Frames: the one thread. A run that cannot start all its threads
// ends, and what did start is joined.
void LaunchPipeline(RealTimeMode mode) {
  if (mode == RealTimeMode::Frames) {
    if (Launch(ProcessThread, MB_RealTimeFrames_THREAD_PROC, ProcessThreadReady)) return;
  } else if (Launch(ProcessThread, MB_RealTimeProcess_THREAD_PROC, ProcessThreadReady) &&
             Launch(PlaybackThread, MB_RealTimePlayback_THREAD_PROC, PlaybackThreadReady) &&
             Launch(CaptureThread, MB_RealTimeCapture_THREAD_PROC, CaptureThreadReady)) {
    return;
  }
  MB_RealTime_Stop();
  JoinThreads();
}

}  // namespace

uint32_t MB_RealTimeProcess_THREAD_PROC() {
  std::fill_n(WorkBlock, kBlockSamples, int16_t{0});
  std::fill_n(CaptureHandoff, kBlockSamples, int16_t{0});
  ResetRunState();
  if (Stopping()) return 0;
  while (true) {
    SetFlag(ProcessThreadReady, true);
    WaitUntil([] { return CaptureHandoffReady.load() || Stopping(); });
    if (Stopping()) return 0;
    HandOver(CaptureHandoffLock, CaptureHandoff, WorkBlock, CaptureHandoffReady, false);
    GateCapture(WorkBlock, kBlockSamples);
    TranslateBlock();
    WaitUntil([] { return !PlaybackHandoffReady.load() || Stopping(); });
    // Handed over also after a stop request: the block in hand is not lost.
    HandOver(PlaybackHandoffLock, ProcessedBlock, PlaybackHandoff, PlaybackHandoffReady, true);
    if (Stopping()) return 0;
  }
}

// A device that cannot be opened, or goes away (the output or the monitor), ends the run (the
// device layer has reported it); what was played stays in the replay store.
uint32_t MB_RealTimePlayback_THREAD_PROC() {
  RealTimeReplayLength.store(0);
  if (!MB_OpenPlayback(DeviceUse::RealTimeBlocks) || !OpenRunMonitor(DeviceUse::RealTimeBlocks)) {
    MB_RealTime_Stop();
  }
  while (!Stopping()) {
    SetFlag(PlaybackThreadReady, true);
    WaitUntil([] { return PlaybackHandoffReady.load() || Stopping(); });
    if (Stopping()) break;
    HandOver(PlaybackHandoffLock, PlaybackHandoff, PlayBlock, PlaybackHandoffReady, false);
    if (RealTimeReplayLength.load() == 0) {
      ScheduleFirstSound(HeardAt(int64_t{FirstBlockSkipped.load()} * kBlockSamples, kBlockModeDelaySeconds));
    }
    MixInRing(PlayBlock, kBlockSamples);
    if (MB_FV_Play(PlayBlock, kBlockSamples) == 0) {
      MB_RealTime_Stop();
      break;
    }
    PlayOnMonitor(PlayBlock, kBlockSamples);
    MB_RealTime_AppendToReplay(PlayBlock);
    if (MB_MonitorLost()) {
      MB_RealTime_Stop();
      break;
    }
  }
  MB_ClosePlayback();  // at once: what is still queued is cut off
  MB_CloseMonitor();
  return 0;
}

uint32_t MB_RealTimeCapture_THREAD_PROC() {
  std::fill_n(CaptureBlock, kBlockSamples, int16_t{0});
  std::fill_n(CaptureHandoff, kBlockSamples, int16_t{0});
  RecordedSampleTotal = 0;
  if (!MB_OpenCapture(DeviceUse::RealTimeBlocks)) MB_RealTime_Stop();
  while (!Stopping()) {
    SetFlag(CaptureThreadReady, true);
    // What piled up before the first block (a start on a busy machine) is not kept as delay.
    if (RecordedSampleTotal == 0) FirstBlockSkipped.store(MB_SkipStaleCaptureBuffers(1));
    if (MB_SV_Record(CaptureBlock, kBlockSamples) == 0) {
      MB_RealTime_Stop();
      break;
    }
    HandOver(CaptureHandoffLock, CaptureBlock, CaptureHandoff, CaptureHandoffReady, true);
    WaitUntil([] { return !CaptureHandoffReady.load() || Stopping(); });
  }
  MB_CloseCapture();
  SetFlag(RealTimeRunning, false);
  return 0;
}

// The frame mode's one thread: capture a frame, translate it, play it. The device queues do
// the buffering between them: capture fills its next buffers while a frame is translated.
uint32_t MB_RealTimeFrames_THREAD_PROC() {
  ResetRunState();
  MB_ResetFrameTranslation();
  RealTimeReplayLength.store(0);
  RecordedSampleTotal = 0;
  if (!MB_OpenPlayback(DeviceUse::RealTimeFrames) || !OpenRunMonitor(DeviceUse::RealTimeFrames) ||
      !MB_OpenCapture(DeviceUse::RealTimeFrames)) {
    MB_RealTime_Stop();
  }
  int64_t framesCaptured = 0;  // taken or skipped since the capture device opened
  bool scheduled = false;      // the first sound is placed
  const double deviceSeconds = std::max(kRealTimeDeviceSeconds, MB_PlaybackLatencySeconds());
  const double aimSeconds = kFrameSeconds + deviceSeconds;  // the run's capture to sound
  int64_t written = 0;         // samples queued for playing
  int64_t settledAt = 0;       // see ExcessToCut
  while (!Stopping()) {
    SetFlag(ProcessThreadReady, true);
    // One frame of backlog catches up by itself (a frame takes a few milliseconds); more
    // would soon leave the device nowhere to put sound.
    const int32_t skipped = MB_SkipStaleCaptureBuffers(2);
    CapturedFramesSkipped.fetch_add(skipped);
    UnplayedSamples.fetch_add(int64_t{skipped} * kFrameSamples);
    framesCaptured += skipped;
    if (MB_SV_Record(CaptureBlock, kFrameSamples) == 0) {
      MB_RealTime_Stop();
      break;
    }
    GateCapture(CaptureBlock, kFrameSamples);
    MB_TranslateFrame(CaptureBlock, ProcessedBlock);
    MixInRing(ProcessedBlock, kFrameSamples);
    const double heardAt = HeardAt(framesCaptured * kFrameSamples, aimSeconds);
    if (!scheduled) ScheduleFirstSound(heardAt);
    scheduled = true;
    ++framesCaptured;
    const int32_t lateCut = SamplesToCut(heardAt, deviceSeconds);
    const int32_t driftCut = ExcessToCut(written, settledAt, aimSeconds);
    PlayFrame(ProcessedBlock, lateCut, driftCut);
    written += kFrameSamples - std::max(lateCut, driftCut);
    if (!MB_PlaybackUsable() || MB_MonitorLost()) {
      MB_RealTime_Stop();
      break;
    }
  }
  MB_ClosePlayback();
  MB_CloseMonitor();
  MB_CloseCapture();
  SetFlag(RealTimeRunning, false);
  return 0;
}

void MB_RealTime_Start(bool wait) { MB_RealTime_Start(wait, RealTimeMode::Blocks); }

void MB_RealTime_Start(bool wait, RealTimeMode mode) {
  {
    std::lock_guard<std::mutex> guard(RealTimeThreadsLock);
    // Starting a running pipeline would wait for threads that are not stopping.
    if (RealTimeRunning.load()) return;
    JoinThreads();
    // The calculation's workers before the pipeline: a run that could not translate never
    // begins (the failure is reported).
    if (!MB_FV_StartWorkers()) return;
    // What the first block needs is made now, while no sound waits for it.
    MB_FV_PrepareSearch();
    RealTimeStopRequest.store(false);
    RealTimeRunning.store(true);
    CaptureThreadReady.store(false);
    ProcessThreadReady.store(false);
    PlaybackThreadReady.store(false);
    // A block left in a hand-off by the previous run is never played in this one.
    CaptureHandoffReady.store(false);
    PlaybackHandoffReady.store(false);
    FirstBlockSkipped.store(0);
    LateFramesDropped.store(0);
    CapturedFramesSkipped.store(0);
    UnplayedSamples.store(0);
    LaunchPipeline(mode);
  }
  if (wait) WaitUntil([] { return !RealTimeRunning.load(); });
}

void MB_RealTime_Stop() {
  RealTimeStopRequest.store(true);
  SetFlag(RealTimeRunning, false);
}

void MB_RealTime_Join() {
  std::lock_guard<std::mutex> guard(RealTimeThreadsLock);
  JoinThreads();
}

void MB_RealTime_WaitUntilEnded() {
  if (!RealTimeRunning.load()) MB_RealTime_Join();
}

bool MB_RealTime_SetGate(double thresholdDb, bool on) {
  if (!NoiseGate::ValidThreshold(thresholdDb)) return false;
  RealTimeGateThresholdDb.store(thresholdDb);
  RealTimeGateOn.store(on);
  return true;
}

bool MB_RealTime_SetMonitor(int32_t device, int32_t percent) {
  if (!ValidMonitorPercent(percent)) return false;
  RealTimeMonitorPercent.store(percent);
  RealTimeMonitorDevice.store(device);
  return true;
}

void MB_RealTime_AppendToReplay(const int16_t* block) { MB_RealTime_AppendToReplay(block, kBlockSamples); }

void MB_RealTime_AppendToReplay(const int16_t* samples, int32_t count) {
  const int32_t length = RealTimeReplayLength.load();
  if (length >= kReplayLimit) return;
  std::copy_n(samples, count, RealTimeReplay + length);
  RealTimeReplayLength.store(length + count);
}

void MB_MixRing_AddWAV(const std::string& path) {
  int32_t count = 0;
  if (!MB_ReadWAV(MixLoadBuffer, count, path, kMixRingCapacity) || count <= 0) return;
  std::lock_guard<std::mutex> guard(MixRingLock);
  for (int32_t i = 0; i < count; ++i) {
    int16_t& ring = MixRing[(MixRingPosition + i) % kMixRingCapacity];
    ring = SaturatedSum(ring, MixLoadBuffer[i]);
  }
}

}  // namespace mb
