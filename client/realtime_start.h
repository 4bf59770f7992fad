// Starting real-time imitation in either mode, its noise gate and monitor, and what the frame
// mode gave up to keep its delay: the client layer's side of mbx_realtime_start,
// mbx_realtime_set_gate, mbx_realtime_set_monitor and mbx_realtime_counts.
#pragma once

#include <cstdint>
#include <optional>

namespace mb::client {

// Blocks: the engine's block-by-block pipeline (mb_sub_003). Frames: each 46-ms frame
// translated and played at once, for a delay of about a tenth of a second.
enum class RealTimeMode { Blocks, Frames };

// Starts a run on the capture and playback devices numbered `input` and `output` at `quality`;
// true once it is under way, false when one was already or this one ended at its start (the
// engine's message says why).
bool StartRealTime(RealTimeMode mode, int32_t quality, int32_t input, int32_t output);

// The noise gate on the capture of the runs started from now on: on at `thresholdDb` dBFS, or
// off without one. False, changing nothing, for a threshold outside −90 … 0.
bool SetRealTimeGate(std::optional<double> thresholdDb);

// The monitor of the runs started from now on: the same sound on playback device `device` as
// well, at `volumePercent` percent, or none without a device. False, changing nothing, for a
// volume outside 0 … 200.
bool SetRealTimeMonitor(std::optional<int32_t> device, int32_t volumePercent);

// Of the current or last run; all 0 in the block mode.
struct RealTimeCounts {
  int64_t lateFramesDropped = 0;      // frames cut, wholly or in part, because they were late
  int64_t capturedFramesSkipped = 0;  // captured frames skipped because processing fell behind
  int64_t unplayedSamples = 0;        // captured samples never played: late, skipped or drift
};
RealTimeCounts ReadRealTimeCounts();

}  // namespace mb::client
