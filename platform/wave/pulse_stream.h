// A device open on the sound server: one libpulse stream that moves sound between the server
// and the device's BufferQueue, with the small buffering the server is asked for.
//
// Threads: the stream's callbacks run on the connection's main-loop thread, holding the
// main-loop lock (pulse_connection.h). The capture callback copies what the server sent into
// the queued buffers; the playback callback copies the queued buffers into what the server
// asks for (silence when none is queued). Both take only the queue's own short lock and never
// wait for the caller. The caller's thread opens, starts and stops the stream under the
// main-loop lock. The destructor unhooks the callbacks under that lock first: once it holds it
// no callback is running, none will run again, and the queue is no longer touched. Alive and
// Clock may be read from any thread.
#pragma once

#include <pulse/stream.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/wave/backend.h"
#include "platform/wave/pulse_connection.h"
#include "platform/wave/stream_clock.h"

namespace mb::wave {

class PulseStream final : public Stream {
 public:
  // Caller holds the lock of a connected `connection`. Connects a stream to `device` (the
  // server's name for it; empty: the server's default, which the stream then follows when the
  // server moves it) and waits until the server has set it up. A named device that goes away
  // ends the stream. Capture stays silent until Start; playback plays at once.
  static Result Open(PulseConnection& connection, Direction direction, Buffering buffering,
                     const std::string& device, BufferQueue& queue, std::unique_ptr<Stream>& stream);

  ~PulseStream() override;

  Result Start() override;
  Result Stop() override;
  bool Alive() const override { return !failed_.load(); }
  int32_t OutputLatencyMs() const override;
  DeviceClock Clock() const override { return clock_.Read(); }
  void PlayFrom(double steadySeconds) override { startAt_.store(steadySeconds); }

 private:
  PulseStream(PulseConnection& connection, Direction direction, Buffering buffering,
              BufferQueue& queue);
  Result Connect(const std::string& device);
  Result Cork(bool cork);  // caller holds the lock
  // The stream's delay now (caller holds the lock, or runs on the main loop): playback, until
  // what was written last is heard; capture, since what is read next entered the server.
  double LatencySeconds() const;

  static void OnState(pa_stream* stream, void* self);
  static void OnReadable(pa_stream* stream, size_t bytes, void* self);
  static void OnWritable(pa_stream* stream, size_t bytes, void* self);
  void TakeCaptured();
  void Feed(size_t bytes);
  // Frames of silence before a start: to be heard at `startAt`, or kStartCushion without one.
  size_t StartCushion(double startAt) const;

  PulseConnection& connection_;
  const Direction direction_;
  const Buffering buffering_;
  BufferQueue& queue_;
  pa_stream* stream_ = nullptr;
  std::atomic<bool> failed_{false};
  std::atomic<bool> capturing_{false};  // capture: between Start and Stop
  StreamClock clock_;
  // Playback, on the main-loop thread only: queued sound is flowing, and the frames of silence
  // still to be written before it (see kStartCushion).
  bool sounding_ = false;
  size_t cushion_ = 0;
  // When the next start is to be heard (steady clock), 0 for the usual cushion; set by the
  // caller's thread, taken by the main-loop thread at that start.
  std::atomic<double> startAt_{0};
};

}  // namespace mb::wave
