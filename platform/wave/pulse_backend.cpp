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
#include <string>
#include <thread>
#include <vector>

#include "platform/wave/backend.h"
#include "platform/wave/device_events.h"
#include "platform/wave/device_table.h"
#include "platform/wave/pulse_connection.h"
#include "platform/wave/pulse_stream.h"

namespace mb::wave {

namespace {

// The name device 0 has under PortAudio too, so that a saved choice of it keeps its meaning.
constexpr const char* kDefaultName = "default";

// A device's description, or its name when the server gives none.
std::string Described(const char* name, const char* description) {
  return description != nullptr && *description != '\0' ? description : name;
}

void AddSink(pa_context*, const pa_sink_info* info, int eol, void* sinks) {
  if (eol != 0 || info == nullptr) return;
  static_cast<std::vector<ListedDevice>*>(sinks)->push_back({info->name, Described(info->name, info->description)});
}

struct Sources {
  std::vector<ListedDevice> inputs;
  std::vector<ListedDevice> monitors;
};

void AddSource(pa_context*, const pa_source_info* info, int eol, void* sources) {
  if (eol != 0 || info == nullptr) return;
  auto* s = static_cast<Sources*>(sources);
  if (info->monitor_of_sink == PA_INVALID_INDEX) {
    s->inputs.push_back({info->name, Described(info->name, info->description)});
    return;
  }
  const std::string description = Described(info->name, info->description);
  const std::string mark = "Monitor of ";
  s->monitors.push_back({info->name, description.rfind(mark, 0) == 0 ? description : mark + description});
}

class PulseBackend final : public Backend {
 public:
  PulseBackend() {
    std::lock_guard<std::mutex> guard(lock_);
    PulseLock lock(connection_);
    reached_ = Reach();
  }

  // No devices at all while no server ever answered (the layer then says why, SetupError).
  int32_t DeviceCount(Direction direction) override {
    std::lock_guard<std::mutex> guard(lock_);
    return reached_ ? Table(direction).Count() : 0;
  }

  std::string DeviceName(Direction direction, int32_t device) override {
    std::lock_guard<std::mutex> guard(lock_);
    return Table(direction).Device(device).name;
  }

  Result Open(Direction direction, int32_t device, Buffering buffering, BufferQueue& queue,
              std::unique_ptr<Stream>& stream) override {
    std::lock_guard<std::mutex> guard(lock_);
    PulseLock lock(connection_);
    if (!Reach()) return kDeviceFailed;
    return PulseStream::Open(connection_, direction, buffering, Table(direction).Device(device).key,
                             queue, stream);
  }

  void Refresh() override {
    std::lock_guard<std::mutex> guard(lock_);
    PulseLock lock(connection_);
    const bool connected = connection_.Connected();
    if (Reach() && connected) ReadLists();  // a new connection has just read them
  }

  std::string DefaultDeviceName(Direction direction) override {
    std::lock_guard<std::mutex> guard(lock_);
    const bool capture = direction == Direction::Capture;
    return Table(direction).NameOf(capture ? defaults_.source : defaults_.sink);
  }

  // The events are followed from the first question on: only a program that follows them
  // (the window) pays for a second connection. Not under lock_, which an open holds for
  // seconds against a slow server: the window asks on every tick.
  uint64_t DeviceListGeneration() override {
    std::call_once(eventsMade_, [this] { events_ = std::make_unique<DeviceEvents>(); });
    return events_->Generation();
  }

  void Sleep(int32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  std::string SetupError() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return reached_ ? "" : "no PulseAudio or PipeWire server answers";
  }

 private:
  DeviceTable& Table(Direction direction) { return direction == Direction::Capture ? capture_ : playback_; }

  // Caller holds lock_ and the main-loop lock. Connected, connecting anew when the server went
  // away (and then reading the new server's lists).
  bool Reach() {
    if (connection_.Connected()) return true;
    if (!connection_.Connect()) return false;
    reached_ = true;
    ReadLists();
    return true;
  }

  // Caller holds lock_ and the main-loop lock; takes in the devices the server lists now.
  void ReadLists() {
    std::vector<ListedDevice> sinks;
    Sources sources;
    pa_context* context = connection_.context();
    if (!connection_.Finish(pa_context_get_sink_info_list(context, &AddSink, &sinks))) return;
    if (!connection_.Finish(pa_context_get_source_info_list(context, &AddSource, &sources))) return;
    connection_.ReadDefaults(defaults_);
    sources.inputs.insert(sources.inputs.end(), sources.monitors.begin(), sources.monitors.end());
    playback_.Merge(sinks);
    capture_.Merge(sources.inputs);
  }

  mutable std::mutex lock_;
  PulseConnection connection_;
  bool reached_ = false;  // a server has answered at least once
  DeviceTable capture_{kDefaultName};
  DeviceTable playback_{kDefaultName};
  ServerDefaults defaults_;
  std::once_flag eventsMade_;
  std::unique_ptr<DeviceEvents> events_;  // written once, under eventsMade_
};

}  // namespace

std::unique_ptr<Backend> NewPulseBackend() { return std::make_unique<PulseBackend>(); }

}  // namespace mb::wave
