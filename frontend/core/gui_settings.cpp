/*
 * Reads and writes the GUI settings file as key=value lines. Loading tries every key on every line
 * and passes the text after the key to that key's setter. The setters either select entries in the
 * lists or fill local copies, and the caller's pointers, where given, receive those copies at the
 * end. Saving builds the nine lines from the selected entries, the stored device names and the
 * live options. It writes them with WriteTextLines and shows a warning if that fails.
 */
#include "frontend/core/gui_settings.h"

#include <functional>
#include <string_view>

#include "frontend/core/quality.h"
#include "frontend/core/text.h"
#include "frontend/core/text_file.h"

namespace quill {

namespace {

// Does not stop at the first match, so when entries repeat, the last equal one is selected. When
// no entry matches, the earlier selection stays.
void SelectEqual(ChoiceList& list, const std::function<bool(const std::string&)>& equal) {
  for (size_t i = 0; i < list.entries.size(); ++i) {
    if (equal(list.entries[i])) list.selected = static_cast<int>(i);
  }
}

// The stored name is kept even when no entry equals it, so a device that is not connected now can
// still be written back on saving.
void SelectDevice(ChoiceList& list, std::string_view value, std::optional<std::string>* stored) {
  SelectEqual(list, [value](const std::string& entry) { return entry == value; });
  if (stored != nullptr) *stored = std::string(value);
}

// Only the stored value is trimmed, and it is compared with each entry's quality key rather than
// with the entry's full text.
void SelectQuality(ChoiceList& list, std::string_view value) {
  const std::string_view wanted = Trim(value);
  SelectEqual(list, [wanted](const std::string& entry) { return QualityKey(entry) == wanted; });
}

}  // namespace

bool GUISettings_Load(MainLists& lists, const SettingsLocation& location, StoredDevices* devices,
                      bool* lowLatency, StoredLiveOptions* live) {
  const TextFile file = ReadTextLines(location.ForReading(kGuiSettingsFile));
  if (!file.ok) return false;
  bool ticked = false;
  // Starts from the caller's options, so a key the file lacks leaves that option as it was.
  StoredLiveOptions read = live != nullptr ? *live : StoredLiveOptions();
  // A value that is not a whole number, or lies outside [low, high], is ignored and leaves `into`
  // unchanged.
  const auto number = [](std::string_view v, int32_t low, int32_t high, int32_t& into) {
    if (const std::optional<int32_t> value = WholeNumberWithin(v, low, high)) into = *value;
  };
  std::optional<std::string>* input = devices != nullptr ? &devices->input : nullptr;
  std::optional<std::string>* output = devices != nullptr ? &devices->output : nullptr;
  const std::pair<std::string_view, std::function<void(std::string_view)>> keys[] = {
      {"InputDevice=", [&](std::string_view v) { SelectDevice(lists.comboBox3, v, input); }},
      {"OutputDevice=", [&](std::string_view v) { SelectDevice(lists.comboBox4, v, output); }},
      {"HQCalcQuality=", [&](std::string_view v) { SelectQuality(lists.comboBox2, v); }},
      {"RTCalcQuality=", [&](std::string_view v) { SelectQuality(lists.comboBox1, v); }},
      {"LowLatency=", [&](std::string_view v) { ticked = Trim(v) == "1"; }},
      {"MonitorDevice=", [&](std::string_view v) { read.monitorDevice = std::string(v); }},
      {"MonitorVolume=",
       [&](std::string_view v) {
         number(v, LiveOptions::kVolumeMin, LiveOptions::kVolumeMax, read.options.monitorVolume);
       }},
      {"NoiseGate=", [&](std::string_view v) { read.options.gate = Trim(v) == "1"; }},
      {"GateThreshold=",
       [&](std::string_view v) {
         number(v, LiveOptions::kGateMin, LiveOptions::kGateMax, read.options.gateDb);
       }},
  };
  for (const std::string& line : file.lines) {
    // Each key is looked for anywhere in the line, not only at its start, and every key found is
    // applied. The value is the rest of the line after the key; device names are used untrimmed.
    for (const auto& [key, apply] : keys) {
      const size_t at = line.find(key);
      if (at != std::string::npos) apply(std::string_view(line).substr(at + key.size()));
    }
  }
  if (lowLatency != nullptr) *lowLatency = ticked;
  // The monitor flag is not stored in the file: an empty device name means the monitor is off.
  read.options.monitor = !read.monitorDevice.empty();
  if (live != nullptr) *live = read;
  return true;
}

bool GUISettings_Save(const MainLists& lists, const SettingsLocation& location, Dialogs& dialogs,
                      const StoredDevices& devices, bool lowLatency,
                      const StoredLiveOptions& live) {
  // The monitor device is written only while the monitor is on, and that is what lets an empty
  // name mean "off" when the file is loaded.
  const std::vector<std::string> lines = {
      "InputDevice=" + devices.input.value_or(lists.comboBox3.SelectedText()),
      "OutputDevice=" + devices.output.value_or(lists.comboBox4.SelectedText()),
      "HQCalcQuality=" + QualityKey(lists.comboBox2.SelectedText()),
      "RTCalcQuality=" + QualityKey(lists.comboBox1.SelectedText()),
      std::string("LowLatency=") + (lowLatency ? "1" : "0"),
      "MonitorDevice=" + (live.options.monitor ? live.monitorDevice : std::string()),
      "MonitorVolume=" + std::to_string(live.options.monitorVolume),
      std::string("NoiseGate=") + (live.options.gate ? "1" : "0"),
      "GateThreshold=" + std::to_string(live.options.gateDb),
  };
  if (auto error = WriteTextLines(location.PerUser(kGuiSettingsFile), lines)) {
    dialogs.ShowMessage({"Error saving GUI settings: " + *error, "Saving GUI settings failed", BoxIcon::Warning});
    return false;
  }
  return true;
}

}  // namespace quill
