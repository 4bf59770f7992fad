/*
 * Builds the status line's real-time text from a readout: the delay to two decimals, then a count
 * of late blocks or dropped frames when it is above zero.
 */
#include "frontend/core/realtime_status.h"

#include <cstdio>

namespace quill {

namespace {

std::string Count(int64_t count, const char* one, const char* many) {
  // Only a count of exactly 1 takes the singular wording.
  return "   " + std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string RealTimeStatusText(const mb::client::RealTimeReadout& readout, bool frames) {
  // With no measured delay there is no text, even when counts exist.
  if (!readout.delaySeconds) return "";
  char delay[32];
  std::snprintf(delay, sizeof delay, "   delay %.2f s", *readout.delaySeconds);
  std::string text = delay;
  // In the frame mode the two frame counts add up, e.g. 10 + 2 gives "   12 frames dropped"; an
  // absent block count counts as 0.
  const int64_t late = frames ? readout.lateFramesDropped + readout.capturedFramesSkipped : readout.lateBlocks.value_or(0);
  if (late > 0) text += frames ? Count(late, "frame dropped", "frames dropped") : Count(late, "late block", "late blocks");
  return text;
}

}  // namespace quill
