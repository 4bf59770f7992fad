// The GUI settings file: chosen devices by name and the two quality numbers.
#pragma once

#include "frontend/core/choice_list.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/settings_location.h"

namespace quill {

inline constexpr const char* kGuiSettingsFile = "MB_Settings.txt";

// Selects every entry equal to a stored value, so the last equal entry wins; silent on
// failure (false), keeping the selections made so far.
bool GUISettings_Load(MainLists& lists, const SettingsLocation& location);
// Writes the four lines; a failure shows its warning and returns false.
bool GUISettings_Save(const MainLists& lists, const SettingsLocation& location, Dialogs& dialogs);

}  // namespace quill
