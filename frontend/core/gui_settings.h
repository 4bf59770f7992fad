// The GUI settings file: chosen devices by name, the two quality numbers, the Low latency box
// and the live options.
#pragma once

#include <optional>
#include <string>

#include "frontend/core/choice_list.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/live_options.h"
#include "frontend/core/settings_location.h"

namespace quill {

inline constexpr const char* kGuiSettingsFile = "MB_Settings.txt";

// The device names the file holds, or the ones to write.
struct StoredDevices {
  std::optional<std::string> input;
  std::optional<std::string> output;
};

// The live options as the file holds them: the monitor device by name, empty for no monitor.
struct StoredLiveOptions {
  std::string monitorDevice;
  LiveOptions options;
};

// Selects every entry equal to a stored value, so the last equal entry wins; silent on
// failure (false), keeping the selections made so far. `devices`, when given, gets the stored
// device names whether or not an entry has them. `lowLatency`, when given, is ticked by the
// value "1" and unticked by any other value or by a file without the key. `live`, when given,
// gets the live options; a key missing, or a value out of its range, leaves that option as it is.
bool GUISettings_Load(MainLists& lists, const SettingsLocation& location,
                      StoredDevices* devices = nullptr, bool* lowLatency = nullptr,
                      StoredLiveOptions* live = nullptr);
// Writes the nine lines, the devices by the names in `devices` where given, else by the lists'
// selected entries; a failure shows its warning and returns false.
bool GUISettings_Save(const MainLists& lists, const SettingsLocation& location, Dialogs& dialogs,
                      const StoredDevices& devices = {}, bool lowLatency = false,
                      const StoredLiveOptions& live = {});

}  // namespace quill
