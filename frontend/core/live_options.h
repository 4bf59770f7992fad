// The real-time runs' live options, set in the "Live options..." dialog and saved with the
// window's settings: a monitor (the same imitation on a second playback device, at a volume)
// and the noise gate. The engine is given them before every real-time start.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "client/engine.h"
#include "frontend/core/choice_list.h"
#include "frontend/core/device_lists.h"

namespace quill {

struct LiveOptions {
  static constexpr int32_t kVolumeMin = 0, kVolumeMax = 200;  // percent
  static constexpr int32_t kGateMin = -90, kGateMax = 0;      // dBFS

  bool monitor = false;  // on the device DeviceLists::Monitor() holds
  int32_t monitorVolume = 100;
  bool gate = false;
  int32_t gateDb = -45;
  bool operator==(const LiveOptions&) const = default;
};

// A volume or threshold read from text: a whole number within [low, high], else nothing.
std::optional<int32_t> WholeNumberWithin(std::string_view text, int32_t low, int32_t high);

// What the dialog shows and edits, on a copy that OK takes back.
class LiveOptionsEditor {
 public:
  LiveOptionsEditor(const LiveOptions& options, const DeviceChoice& monitorDevice)
      : options_(options), monitorDevice_(monitorDevice) {}

  // "None", then the playback devices. A monitor device that is not connected shows as "None"
  // (it is off until it is) but stays chosen unless another entry is.
  ChoiceList MonitorList() const;
  void MonitorChosen(int entry);
  void VolumeChanged(int32_t percent);  // clamped to the range
  void GateChecked(bool checked);
  void ThresholdChanged(int32_t db);  // clamped to the range
  bool VolumeEnabled() const { return options_.monitor; }
  bool ThresholdEnabled() const { return options_.gate; }

  const LiveOptions& options() const { return options_; }
  const DeviceChoice& monitorDevice() const { return monitorDevice_; }

 private:
  LiveOptions options_;
  DeviceChoice monitorDevice_;
};

// Gives the options to the engine for the runs started from now on: the gate, and the monitor
// unless it is off or its device is not connected.
void ApplyLiveOptions(mb::client::Engine& engine, const LiveOptions& options,
                      const DeviceChoice& monitorDevice);

}  // namespace quill
