// The mbx_ entry points (mimicbox/mb_extensions.h): thin, like the export table.
#include "engine/audio/audio_state.h"
#include "engine/audio/realtime.h"
#include "engine/exports/guarded.h"
#include "engine/core/engine_state.h"
#include "mimicbox/mb_extensions.h"

using namespace mb;

namespace {

// A null destination is skipped, so a caller can ask for any subset of the counters.
void Store(int64_t* to, const std::atomic<int64_t>& count) {
  if (to != nullptr) *to = count.load();
}

}  // namespace

extern "C" {

bool mbx_realtime_start(int32_t quality, int32_t input, int32_t output, uint32_t flags) {
  return Guarded([&] {
    // Refuses when the engine is not ready or a run is already going; the devices and quality are
    // stored only after this check.
    if (!MB_EngineReady() || RealTimeRunning.load()) return false;
    CaptureDeviceId.store(input);
    PlaybackDeviceId.store(output);
    CalcQuality.store(quality);
    const bool frames = (flags & MBX_REALTIME_FRAMES) != 0;
    // Never waits for the start; the frames flag selects per-frame mode, otherwise block mode.
    MB_RealTime_Start(false, frames ? RealTimeMode::Frames : RealTimeMode::Blocks);
    // Success means the run is marked running after the start call returns.
    return RealTimeRunning.load();
  });
}

bool mbx_realtime_set_gate(double threshold_db, bool on) {
  return Guarded([&] { return MB_RealTime_SetGate(threshold_db, on); });
}

bool mbx_realtime_set_monitor(int32_t device, int32_t volume_percent) {
  return Guarded([&] { return MB_RealTime_SetMonitor(device, volume_percent); });
}

void mbx_realtime_counts(int64_t* late_frames_dropped, int64_t* captured_frames_skipped,
                         int64_t* unplayed_samples) {
  // Each counter is loaded separately, so the three values need not come from the same instant.
  Store(late_frames_dropped, LateFramesDropped);
  Store(captured_frames_skipped, CapturedFramesSkipped);
  Store(unplayed_samples, UnplayedSamples);
}

}  // extern "C"
