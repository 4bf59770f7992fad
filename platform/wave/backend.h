// What a back end of the wave layer provides: device lists, a stream that moves sound between
// a device and a BufferQueue, and its clock. wave.cpp keeps headers and queues; a back end
// only moves samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/wave/buffer_queue.h"
#include "platform/wave/wave.h"

namespace mb::wave {

// One open device. Capture streams Fill the queue, playback streams Drain it, on their own
// thread. Destroying a stream stops it; after that it no longer touches the queue.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual Result Start() = 0;
  virtual Result Stop() = 0;
  virtual bool Alive() const = 0;
  virtual int32_t OutputLatencyMs() const { return 0; }
  // See wave.h; called from any thread while the stream lives.
  virtual DeviceClock Clock() const { return {}; }
  // Told after each Queue, for back ends that move sound as soon as it is queued.
  virtual void Queued() {}
  // Playback: see PlayFrom in wave.h. Back ends that cannot place sound in time ignore it.
  virtual void PlayFrom(double /*steadySeconds*/) {}
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual int32_t DeviceCount(Direction direction) = 0;
  virtual std::string DeviceName(Direction direction, int32_t device) = 0;
  // Playback streams are started by Open itself.
  virtual Result Open(Direction direction, int32_t device, Buffering buffering, BufferQueue& queue,
                      std::unique_ptr<Stream>& stream) = 0;
  virtual void Sleep(int32_t ms) = 0;
  virtual std::string SetupError() const { return {}; }
  // Reads the device lists again, where the back end can (see RefreshDevices in wave.h).
  virtual void Refresh() {}
  // See DefaultDeviceName and DeviceListGeneration in wave.h; back ends whose lists never
  // change cannot tell and keep these.
  virtual std::string DefaultDeviceName(Direction) { return {}; }
  virtual uint64_t DeviceListGeneration() { return 0; }
};

// Exported with wave.h, for the latency benchmark that measures both back ends under the engine
// in one process: the two back ends and the choice between them.
#pragma GCC visibility push(default)

// The PortAudio back end (portaudio_backend.cpp); initialises PortAudio on first use. Its
// lists are read once.
Backend& PortAudioBackend();

// A back end on the sound server's own devices (pulse_backend.cpp). It connects at once,
// waiting briefly and starting no server; SetupError is empty when a server answered.
std::unique_ptr<Backend> NewPulseBackend();

// Replaces the back end in use (no device may be open). The back end must outlive the process.
void SelectBackend(Backend& backend);

#pragma GCC visibility pop

// The back end in use; chosen at the first call: MIMICBOX_AUDIO's choice, else the sound
// server's devices when a server answers, else PortAudio.
Backend& CurrentBackend();

// Device names are cut to 31 bytes, at a character boundary.
std::string ShortDeviceName(const std::string& name);

}  // namespace mb::wave
