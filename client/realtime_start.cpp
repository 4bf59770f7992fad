#include "client/realtime_start.h"

#include "mimicbox/mb_extensions.h"

namespace mb::client {

bool StartRealTime(RealTimeMode mode, int32_t quality, int32_t input, int32_t output) {
  return mbx_realtime_start(quality, input, output,
                            mode == RealTimeMode::Frames ? MBX_REALTIME_FRAMES : 0u);
}

RealTimeCounts ReadRealTimeCounts() {
  RealTimeCounts counts;
  mbx_realtime_counts(&counts.lateFramesDropped, &counts.capturedFramesSkipped,
                      &counts.unplayedSamples);
  return counts;
}

}  // namespace mb::client
