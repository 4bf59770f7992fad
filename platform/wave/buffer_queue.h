// The queued headers of one open device, shared by the caller's thread (queue, reset, wait) and
// the thread that moves sound (fill, drain). Every operation takes the queue's lock, so a header
// left the queue before the caller may touch or free its memory again. A header completes
// under that lock and wakes the waiters, so a waiter that tests `done` under it misses nothing.
#pragma once

#include <cstddef>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/wave/wave.h"

namespace mb::wave {

class BufferQueue {
 public:
  // Appends a prepared header; clears its done flag.
  void Push(Header* header);

  // Capture: copies `count` samples into the queued headers in order; a header that is full
  // completes. Samples with no header to go into are lost, as on a real device. Returns the
  // samples stored.
  size_t Fill(const int16_t* samples, size_t count);

  // Playback: takes up to `count` samples from the queued headers in order into `out`; a header
  // played to its end completes. The rest of `out` is silence. Returns the samples taken.
  size_t Drain(int16_t* out, size_t count);

  // Completes every queued header at once (a partly filled capture buffer keeps its count).
  void ReturnAll();

  // Completes the header being filled if it holds any samples (capture stop).
  void ReturnPartial();

  // Blocks until one of the `count` headers is done or `timeout` has passed; true if one is.
  bool WaitForDone(Header* const* headers, size_t count, std::chrono::milliseconds timeout) const;

  size_t QueuedSamples() const;
  bool IsQueued(const Header* header) const;

 private:
  void CompleteHead();

  mutable std::mutex lock_;
  mutable std::condition_variable completed_;  // notified whenever a header completes
  std::deque<Header*> headers_;
  size_t headOffset_ = 0;  // samples of the head header already filled or played
};

}  // namespace mb::wave
