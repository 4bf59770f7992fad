// The window's settings readers under arbitrary files: the input becomes the per-user GUI
// settings, last-profile and all three profile files at once.
//
// Invariants: GUI settings load exactly when their text can be read (UTF-16 that is not
// well-formed cannot) and only ever select existing entries; the equaliser's
// start-up leaves every slider within 1 … 11 and a profile button only for 1 … 3; and what
// closing then saves starts the next run in exactly the same state, without a warning.
#include <algorithm>

#include "frontend/core/choice_list.h"
#include "frontend/core/equaliser.h"
#include "frontend/core/gui_settings.h"
#include "frontend/core/quality.h"
#include "frontend/core/settings_location.h"
#include "frontend/core/text_file.h"
#include "tests/frontend/fakes.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

using mb::fuzz::Require;
using quill::test::FakeDialogs;
using quill::test::FakeEngine;

void WriteAs(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

quill::ChoiceList ListOf(const auto& entries, int selected) {
  return {{entries.begin(), entries.end()}, selected};
}

bool SelectionValid(const quill::ChoiceList& list, int before) {
  return list.selected == before || (list.selected >= 0 && list.selected < static_cast<int>(list.entries.size()));
}

void LoadGuiSettings(const quill::SettingsLocation& location) {
  const std::vector<std::string> devices = {"default", "Built-in Audio", "", "USB Mic  ", "default"};
  quill::MainLists lists{ListOf(quill::kRealTimeEntries, quill::kRealTimeStartEntry),
                         ListOf(quill::kHighQualityEntries, quill::kHighQualityStartEntry),
                         ListOf(devices, 0), ListOf(devices, -1)};
  const bool readable = quill::ReadTextLines(location.ForReading(quill::kGuiSettingsFile)).ok;
  Require(quill::GUISettings_Load(lists, location) == readable,
          "an existing settings file loads exactly when its text can be read");
  Require(SelectionValid(lists.comboBox1, quill::kRealTimeStartEntry) &&
              SelectionValid(lists.comboBox2, quill::kHighQualityStartEntry) &&
              SelectionValid(lists.comboBox3, 0) && SelectionValid(lists.comboBox4, -1),
          "only existing entries are selected");
}

void StartEqualiser(const quill::SettingsLocation& location) {
  FakeEngine engine;
  FakeDialogs dialogs;
  quill::Equaliser first(engine, dialogs, location);
  first.StartUp();
  const auto& sliders = first.trackBars();
  Require(std::all_of(sliders.begin(), sliders.end(),
                      [](int32_t p) { return p >= quill::kSliderMinimum && p <= quill::kSliderMaximum; }),
          "sliders within 1 … 11");
  Require(first.checkedProfile() >= 0 && first.checkedProfile() <= 3, "a profile button only for 1 … 3");
  const int32_t profile = first.EQSettingUsed();
  Require(profile >= 1 && profile <= 3, "a stored number that is no profile is taken as profile 1");
  first.SaveAtClose();

  FakeDialogs nextDialogs;
  quill::Equaliser next(engine, nextDialogs, location);
  next.StartUp();
  Require(next.EQSettingUsed() == profile && next.trackBars() == sliders, "saved settings start the same");
  Require(nextDialogs.Boxes().empty(), "saved settings load without a warning");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const quill::SettingsLocation location(mb::fuzz::FuzzFolder());
  for (const char* name : {"MB_Settings.txt", "EQSettings.txt", "EQProfile1.txt", "EQProfile2.txt", "EQProfile3.txt"})
    WriteAs(location.PerUser(name), data, size);
  LoadGuiSettings(location);
  StartEqualiser(location);
  return 0;
}
