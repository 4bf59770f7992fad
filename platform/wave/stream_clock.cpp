/*
 * Keeps a stream's DeviceClock under one mutex: each transfer adds its moved frames, stamps the
 * last one's time, and counts one gap per run of shortfalls.
 */
#include "platform/wave/stream_clock.h"

#include <chrono>

namespace mb::wave {

void StreamClock::Moved(int64_t moved, int64_t wanted, double lastSeconds) {
  std::lock_guard<std::mutex> guard(lock_);
  const bool short_ = moved < wanted;
  // Shortfalls before any sound has moved are not gaps.
  if (short_ && clock_.frames > 0 && !inGap_) ++clock_.gaps;
  inGap_ = short_;
  if (moved <= 0) return;
  clock_.frames += moved;
  clock_.seconds = lastSeconds;
  clock_.valid = true;
}

DeviceClock StreamClock::Read() const {
  std::lock_guard<std::mutex> guard(lock_);
  return clock_;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace mb::wave
