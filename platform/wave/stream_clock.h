// The bookkeeping behind DeviceClock (wave.h): a stream's sound thread tells it, after each
// transfer, how many samples moved and when the last of them met the device; any thread reads
// it. Every call takes one short lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/wave/wave.h"

namespace mb::wave {

class StreamClock {
 public:
  // `moved` of `wanted` samples went between the device and the buffers in one transfer; the
  // last one moved met the device at `lastSeconds` (steady clock). For playback, a transfer
  // that finds fewer samples than it wants, after sound has begun, starts a gap.
  void Moved(int64_t moved, int64_t wanted, double lastSeconds);
  DeviceClock Read() const;

 private:
  mutable std::mutex lock_;
  DeviceClock clock_;
  bool inGap_ = false;
};

// Steady-clock time now, in seconds.
double SteadySeconds();

}  // namespace mb::wave
