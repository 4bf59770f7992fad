#include "platform/wave/virtual_microphone.h"

#include <pulse/pulseaudio.h>

#include <vector>

#include "platform/wave/backend.h"
#include "platform/wave/wave.h"

namespace mb::wave {

namespace {

constexpr const char* kNullSink = "module-null-sink";
constexpr const char* kRemapSource = "module-remap-source";

// Our format, so that nothing is converted. The null sink has no latency of its own to set: it
// runs at the smallest latency its streams ask for (ours, and the recording program's through
// the remapped source); norewinds keeps the start of a sound played on the idle sink.
std::string SinkArguments() {
  return std::string("sink_name=") + kVoiceSinkName +
         " rate=44100 channels=1 channel_map=mono format=s16le norewinds=1"
         " sink_properties=\"device.description='" +
         kVoiceSinkDescription + "'\"";
}

std::string SourceArguments() {
  return std::string("master=") + kVoiceSinkName + ".monitor source_name=" + kMicrophoneSourceName +
         " channels=1 channel_map=mono"
         " source_properties=\"device.description='" +
         kMicrophoneDescription + "'\"";
}

// Whether the module's argument string holds `argument` as one of its words.
bool HasArgument(const char* arguments, const std::string& argument) {
  if (arguments == nullptr) return false;
  return (" " + std::string(arguments) + " ").find(" " + argument + " ") != std::string::npos;
}

bool IsOurs(const pa_module_info& info) {
  if (info.name == nullptr) return false;
  const std::string name = info.name;
  return (name == kRemapSource &&
          HasArgument(info.argument, std::string("source_name=") + kMicrophoneSourceName)) ||
         (name == kNullSink &&
          HasArgument(info.argument, std::string("sink_name=") + kVoiceSinkName));
}

// The sources first: a remapped source goes with its sink anyway.
void AddIfOurs(pa_context*, const pa_module_info* info, int eol, void* found) {
  if (eol != 0 || info == nullptr || !IsOurs(*info)) return;
  auto* modules = static_cast<std::vector<uint32_t>*>(found);
  if (std::string(info->name) == kRemapSource) {
    modules->insert(modules->begin(), info->index);
  } else {
    modules->push_back(info->index);
  }
}

void OnIndex(pa_context*, uint32_t index, void* result) { *static_cast<uint32_t*>(result) = index; }
void OnSuccess(pa_context*, int success, void* result) {
  *static_cast<bool*>(result) = success != 0;
}

// All helpers below: the caller holds the connection's lock.

std::string LastError(PulseConnection& connection) {
  return pa_strerror(pa_context_errno(connection.context()));
}

bool Unload(PulseConnection& connection, uint32_t module) {
  bool success = false;
  return connection.Finish(
             pa_context_unload_module(connection.context(), module, &OnSuccess, &success)) &&
         success;
}

// -1 when the list could not be read.
int32_t RemoveLeftovers(PulseConnection& connection) {
  std::vector<uint32_t> modules;
  if (!connection.Finish(
          pa_context_get_module_info_list(connection.context(), &AddIfOurs, &modules)))
    return -1;
  for (const uint32_t module : modules) Unload(connection, module);
  return static_cast<int32_t>(modules.size());
}

// The module's index, or PA_INVALID_INDEX.
uint32_t Load(PulseConnection& connection, const char* module, const std::string& arguments) {
  uint32_t index = PA_INVALID_INDEX;
  connection.Finish(
      pa_context_load_module(connection.context(), module, arguments.c_str(), &OnIndex, &index));
  return index;
}

bool IsOurSource(const std::string& name) {
  return name == kMicrophoneSourceName || name == std::string(kVoiceSinkName) + ".monitor";
}

// A server that had no default of its own choosing (no "configured" default) takes the best
// device it has: where no other sink or no microphone exists, that is one of ours. Gives the
// default back to the device that had it, when that one is still there.
void KeepDefaults(PulseConnection& connection, const ServerDefaults& before) {
  ServerDefaults now;
  if (!connection.ReadDefaults(now)) return;
  pa_context* context = connection.context();
  bool success = false;
  if (now.sink == kVoiceSinkName && !before.sink.empty() && before.sink != kVoiceSinkName)
    connection.Finish(
        pa_context_set_default_sink(context, before.sink.c_str(), &OnSuccess, &success));
  if (IsOurSource(now.source) && !before.source.empty() && !IsOurSource(before.source))
    connection.Finish(
        pa_context_set_default_source(context, before.source.c_str(), &OnSuccess, &success));
}

}  // namespace

std::unique_ptr<VirtualMicrophone> VirtualMicrophone::Create(Failure& failure,
                                                             std::string& reason) {
  std::unique_ptr<VirtualMicrophone> microphone(new VirtualMicrophone);
  PulseConnection& connection = microphone->connection_;
  PulseLock lock(connection);
  failure = Failure::kNone;
  reason.clear();
  if (!connection.Connect()) {
    failure = Failure::kNoServer;
    reason = "no PulseAudio or PipeWire server answers";
    return nullptr;
  }
  ServerDefaults before;
  if (RemoveLeftovers(connection) < 0 || !connection.ReadDefaults(before)) {
    failure = Failure::kRefused;
    reason = "the sound server did not answer: " + LastError(connection);
    return nullptr;
  }
  microphone->sinkModule_ = Load(connection, kNullSink, SinkArguments());
  if (microphone->sinkModule_ == PA_INVALID_INDEX) {
    failure = Failure::kRefused;
    reason =
        std::string("the sound server would not load ") + kNullSink + ": " + LastError(connection);
    return nullptr;
  }
  microphone->sourceModule_ = Load(connection, kRemapSource, SourceArguments());
  if (microphone->sourceModule_ == PA_INVALID_INDEX) {
    failure = Failure::kRefused;
    reason = std::string("the sound server would not load ") + kRemapSource + ": " +
             LastError(connection);
    Unload(connection, microphone->sinkModule_);
    return nullptr;
  }
  microphone->loaded_ = true;
  KeepDefaults(connection, before);
  return microphone;
}

VirtualMicrophone::~VirtualMicrophone() { Remove(); }

bool VirtualMicrophone::Remove() {
  if (!loaded_) return true;
  loaded_ = false;
  PulseLock lock(connection_);
  if (!connection_.Connect()) return false;
  const bool source = Unload(connection_, sourceModule_);
  const bool sink = Unload(connection_, sinkModule_);
  return source && sink;
}

int32_t VirtualMicrophone::VoiceDevice() {
  RefreshDevices();
  const std::string shown = ShortDeviceName(kVoiceSinkDescription);
  for (int32_t device = DeviceCount(Direction::Playback) - 1; device > 0; --device) {
    if (DeviceName(Direction::Playback, device) == shown) return device;
  }
  return -1;
}

}  // namespace mb::wave
