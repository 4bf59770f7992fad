/*
 * Checks and clamps the live option values, builds the monitor list the dialog shows, and hands
 * the gate and monitor to the engine. The editor changes only its own copies of the options and
 * the device choice. ApplyLiveOptions turns the options into the engine's gate and monitor calls.
 */
#include "frontend/core/live_options.h"

#include <algorithm>

#include "frontend/core/text.h"

namespace quill {

namespace {

constexpr const char* kNoMonitor = "None";

// The monitor plays only on a device that is there.
std::optional<int32_t> MonitorDevice(const LiveOptions& options, const DeviceChoice& device) {
  if (!options.monitor || device.Absent() || device.Device() < 0) return std::nullopt;
  return device.Device();
}

}  // namespace

std::optional<int32_t> WholeNumberWithin(std::string_view text, int32_t low, int32_t high) {
  const std::optional<int32_t> value = ParseDecimalInt(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

ChoiceList LiveOptionsEditor::MonitorList() const {
  ChoiceList devices = monitorDevice_.Shown();
  // Entry 0 is "None", so device n is shown as entry n + 1. With the monitor off, or its device
  // unusable, entry 0 stays selected.
  ChoiceList list{{kNoMonitor}, 0};
  list.entries.insert(list.entries.end(), devices.entries.begin(), devices.entries.end());
  if (const std::optional<int32_t> device = MonitorDevice(options_, monitorDevice_)) {
    list.selected = *device + 1;
  }
  return list;
}

void LiveOptionsEditor::MonitorChosen(int entry) {
  // A negative entry, meaning nothing is selected, changes nothing. Choosing "None" turns the
  // monitor off but keeps the earlier device choice.
  if (entry < 0) return;
  options_.monitor = entry > 0;
  if (entry > 0) monitorDevice_.Choose(entry - 1);
}

void LiveOptionsEditor::VolumeChanged(int32_t percent) {
  options_.monitorVolume = std::clamp(percent, LiveOptions::kVolumeMin, LiveOptions::kVolumeMax);
}

void LiveOptionsEditor::GateChecked(bool checked) { options_.gate = checked; }

void LiveOptionsEditor::ThresholdChanged(int32_t db) {
  options_.gateDb = std::clamp(db, LiveOptions::kGateMin, LiveOptions::kGateMax);
}

void ApplyLiveOptions(mb::client::Engine& engine, const LiveOptions& options,
                      const DeviceChoice& monitorDevice) {
  // With the gate off, nothing is passed instead of the threshold.
  engine.SetRealTimeGate(options.gate ? std::optional<double>(options.gateDb) : std::nullopt);
  engine.SetRealTimeMonitor(MonitorDevice(options, monitorDevice), options.monitorVolume);
}

}  // namespace quill
