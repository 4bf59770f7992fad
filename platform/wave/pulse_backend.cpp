// The sound server's own devices through libpulse: PulseAudio, or PipeWire through
// pipewire-pulse. Device 0 of each direction is "default", the server's default device at each
// open (the stream follows it when the server moves it). Then the server's sources (capture) or
// sinks (playback) by their descriptions, the monitors of sinks ("Monitor of …") after the
// other sources; numbers stay put when the lists are read again (device_table.h).
//
// Threads: lock_ guards the tables and the making of the connection; libpulse is called under
// the main-loop lock inside it (always in that order). Streams are described in pulse_stream.h.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/wave/backend.h"
#include "platform/wave/device_table.h"
#include "platform/wave/pulse_connection.h"
#include "platform/wave/pulse_stream.h"

namespace mb::wave {

namespace {

// The name device 0 has under PortAudio too, so that a saved choice of it keeps its meaning.
constexpr const char* kDefaultName = "default";

void AddSink(pa_context*, const pa_sink_info* info, int eol, void* sinks) {
  if (eol != 0 || info == nullptr) return;
  static_cast<std::vector<ListedDevice>*>(sinks)->push_back({info->name, info->description});
}

struct Sources {
  std::vector<ListedDevice> inputs;
  std::vector<ListedDevice> monitors;
};

void AddSource(pa_context*, const pa_source_info* info, int eol, void* sources) {
  if (eol != 0 || info == nullptr) return;
  auto* s = static_cast<Sources*>(sources);
  if (info->monitor_of_sink == PA_INVALID_INDEX) {
    s->inputs.push_back({info->name, info->description});
    return;
  }
  const std::string description = info->description;
  const std::string mark = "Monitor of ";
  s->monitors.push_back({info->name, description.rfind(mark, 0) == 0 ? description : mark + description});
}

class PulseBackend final : public Backend {
 public:
  PulseBackend() {
    std::lock_guard<std::mutex> guard(lock_);
    Reach();
  }

  int32_t DeviceCount(Direction direction) override {
    std::lock_guard<std::mutex> guard(lock_);
    return Table(direction).Count();
  }

  std::string DeviceName(Direction direction, int32_t device) override {
    std::lock_guard<std::mutex> guard(lock_);
    return Table(direction).Device(device).name;
  }

  Result Open(Direction direction, int32_t device, BufferQueue& queue,
              std::unique_ptr<Stream>& stream) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (!Reach()) return kDeviceFailed;
    PulseLock lock(connection_);
    return PulseStream::Open(connection_, direction, Table(direction).Device(device).key, queue, stream);
  }

  void Refresh() override {
    std::lock_guard<std::mutex> guard(lock_);
    if (Reach()) ReadLists();
  }

  void Sleep(int32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  std::string SetupError() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return answered_ ? "" : "no PulseAudio or PipeWire server answers";
  }

 private:
  DeviceTable& Table(Direction direction) { return direction == Direction::Capture ? capture_ : playback_; }

  // Caller holds lock_. Connected, connecting anew when the server went away (a new server
  // has its lists read).
  bool Reach() {
    PulseLock lock(connection_);
    if (connection_.Connected()) return true;
    answered_ = connection_.Connect();
    if (answered_) ReadLists();
    return answered_;
  }

  // Caller holds lock_; takes in the devices the server lists now.
  void ReadLists() {
    PulseLock lock(connection_);
    std::vector<ListedDevice> sinks;
    Sources sources;
    pa_context* context = connection_.context();
    if (!connection_.Finish(pa_context_get_sink_info_list(context, &AddSink, &sinks))) return;
    if (!connection_.Finish(pa_context_get_source_info_list(context, &AddSource, &sources))) return;
    sources.inputs.insert(sources.inputs.end(), sources.monitors.begin(), sources.monitors.end());
    playback_.Merge(sinks);
    capture_.Merge(sources.inputs);
  }

  mutable std::mutex lock_;
  PulseConnection connection_;
  bool answered_ = false;
  DeviceTable capture_{kDefaultName};
  DeviceTable playback_{kDefaultName};
};

}  // namespace

std::unique_ptr<Backend> NewPulseBackend() { return std::make_unique<PulseBackend>(); }

}  // namespace mb::wave
