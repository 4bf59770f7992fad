#include "engine/audio/realtime.h"

#include <algorithm>
#include <string>
#include <thread>

#include "engine/audio/audio_state.h"
#include "engine/audio/devices.h"
#include "engine/audio/loops.h"
#include "engine/core/engine_state.h"
#include "engine/core/start_failure.h"
#include "engine/files/wav_file.h"
#include "engine/synthesis/calculate.h"
#include "engine/synthesis/synthesis_workers.h"

namespace mb {

namespace {

constexpr int32_t kReplayMinutes = 30;
constexpr int32_t kReplayLimit = kReplayMinutes * 60 * kSampleRate - kBlockSamples;  // less a block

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

// Adds the ring into a block about to be played, clearing what it consumed.
void MixInRing(int16_t* block) {
  std::lock_guard<std::mutex> guard(MixRingLock);
  for (int32_t i = 0; i < kBlockSamples; ++i) {
    int16_t& ring = MixRing[(MixRingPosition + i) % kMixRingCapacity];
    block[i] = SaturatedSum(block[i], ring);
    ring = 0;
  }
  MixRingPosition = (MixRingPosition + kBlockSamples) % kMixRingCapacity;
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

// Consumers first: the processing state is clear and the playback device open before capture
// begins. A run that cannot start all three ends, and what did start is joined.
void LaunchPipeline() {
  if (Launch(ProcessThread, MB_RealTimeProcess_THREAD_PROC, ProcessThreadReady) &&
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
  MB_ResetJoiningState();
  {
    std::lock_guard<std::mutex> guard(MixRingLock);
    std::fill_n(MixRing, kMixRingCapacity, int16_t{0});
    MixRingPosition = 0;
  }
  if (Stopping()) return 0;
  while (true) {
    SetFlag(ProcessThreadReady, true);
    WaitUntil([] { return CaptureHandoffReady.load() || Stopping(); });
    if (Stopping()) return 0;
    HandOver(CaptureHandoffLock, CaptureHandoff, WorkBlock, CaptureHandoffReady, false);
    TranslateBlock();
    WaitUntil([] { return !PlaybackHandoffReady.load() || Stopping(); });
    // Handed over also after a stop request: the block in hand is not lost.
    HandOver(PlaybackHandoffLock, ProcessedBlock, PlaybackHandoff, PlaybackHandoffReady, true);
    if (Stopping()) return 0;
  }
}

// A device that cannot be opened, or goes away, ends the run (the device layer has reported
// it); what was played stays in the replay store.
uint32_t MB_RealTimePlayback_THREAD_PROC() {
  RealTimeReplayLength.store(0);
  if (!MB_OpenPlayback()) MB_RealTime_Stop();
  while (!Stopping()) {
    SetFlag(PlaybackThreadReady, true);
    WaitUntil([] { return PlaybackHandoffReady.load() || Stopping(); });
    if (Stopping()) break;
    HandOver(PlaybackHandoffLock, PlaybackHandoff, PlayBlock, PlaybackHandoffReady, false);
    MixInRing(PlayBlock);
    if (MB_FV_Play(PlayBlock, kBlockSamples) == 0) {
      MB_RealTime_Stop();
      break;
    }
    MB_RealTime_AppendToReplay(PlayBlock);
  }
  MB_ClosePlayback();  // at once: what is still queued is cut off
  return 0;
}

uint32_t MB_RealTimeCapture_THREAD_PROC() {
  std::fill_n(CaptureBlock, kBlockSamples, int16_t{0});
  std::fill_n(CaptureHandoff, kBlockSamples, int16_t{0});
  RecordedSampleTotal = 0;
  if (!MB_OpenCapture()) MB_RealTime_Stop();
  while (!Stopping()) {
    SetFlag(CaptureThreadReady, true);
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

void MB_RealTime_Start(bool wait) {
  {
    std::lock_guard<std::mutex> guard(RealTimeThreadsLock);
    // Starting a running pipeline would wait for threads that are not stopping.
    if (RealTimeRunning.load()) return;
    JoinThreads();
    // The calculation's workers before the pipeline: a run that could not translate never
    // begins (the failure is reported).
    if (!MB_FV_StartWorkers()) return;
    RealTimeStopRequest.store(false);
    RealTimeRunning.store(true);
    CaptureThreadReady.store(false);
    ProcessThreadReady.store(false);
    PlaybackThreadReady.store(false);
    // A block left in a hand-off by the previous run is never played in this one.
    CaptureHandoffReady.store(false);
    PlaybackHandoffReady.store(false);
    LaunchPipeline();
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

void MB_RealTime_AppendToReplay(const int16_t* block) {
  const int32_t length = RealTimeReplayLength.load();
  if (length >= kReplayLimit) return;
  std::copy_n(block, kBlockSamples, RealTimeReplay + length);
  RealTimeReplayLength.store(length + kBlockSamples);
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
