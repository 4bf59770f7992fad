/*
 * Translates the client's optional and enum arguments into the plain values and flags the engine's
 * real-time extension functions take, and back for the counters.
 */
#include "client/realtime_start.h"

#include "mimicbox/mb_extensions.h"

namespace mb::client {

bool StartRealTime(RealTimeMode mode, int32_t quality, int32_t input, int32_t output) {
  // Frames sets MBX_REALTIME_FRAMES; Blocks passes no flag.
  return mbx_realtime_start(quality, input, output,
                            mode == RealTimeMode::Frames ? MBX_REALTIME_FRAMES : 0u);
}

bool SetRealTimeGate(std::optional<double> thresholdDb) {
  // Without a threshold the gate is turned off and the passed 0.0 only fills the argument.
  return mbx_realtime_set_gate(thresholdDb.value_or(0.0), thresholdDb.has_value());
}

bool SetRealTimeMonitor(std::optional<int32_t> device, int32_t volumePercent) {
  // Without a device, -1 is passed.
  return mbx_realtime_set_monitor(device.value_or(-1), volumePercent);
}

RealTimeCounts ReadRealTimeCounts() {
  RealTimeCounts counts;
  mbx_realtime_counts(&counts.lateFramesDropped, &counts.capturedFramesSkipped,
                      &counts.unplayedSamples);
  return counts;
}

}  // namespace mb::client
