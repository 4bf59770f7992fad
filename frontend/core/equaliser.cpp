/*
 * Keeps the equaliser's slider positions, three stored profiles of them and the number of the last
 * profile used, and sends the sliders' gains to the engine each time they change. StartUp reads
 * the last profile number, replaces it with 1 when it is out of range, and loads that profile.
 * Switching profiles through radioButton_CheckedChanged goes through EQ_Change, which saves the
 * sliders under the profile shown before and then loads the new one. The settings files are lines
 * of "key=value", read through the settings location and written per user; the first malformed
 * line stops reading and is reported in a warning box.
 */
#include "frontend/core/equaliser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/core/text.h"
#include "frontend/core/text_file.h"
#include "mimicbox/mb_limits.h"

namespace quill {

namespace {

// The key has 16 characters, so the minimum line length of 17 in EQSettings_Load is one more than
// the key.
constexpr const char* kLastProfileKey = "eq_profile_last=";

std::string LastProfileFile() { return "EQSettings.txt"; }
std::string ProfileFile(int32_t profile) { return "EQProfile" + std::to_string(profile) + ".txt"; }
// In the files, slider numbers start at 0; trackBar_Scroll takes them starting at 1.
std::string ValueKey(int slider) { return "eq_value_" + std::to_string(slider) + "="; }

// Only profiles 1, 2 and 3 exist; StartUp replaces any other stored number and EQ_Change refuses
// it.
bool IsProfileNumber(int32_t profile) { return profile >= 1 && profile <= 3; }

// The value after `key` (ASCII) at the start of a trimmed line. A line of at least
// `minimumLength` characters is a candidate; if, trimmed, it has fewer characters than the key
// the line is malformed (error set). Nothing when the line does not carry the key.
// A piece of the file for a warning: at most 40 bytes, cut on a character boundary, so a huge
// line never makes a huge box.
std::string Quoted(std::string_view text) {
  constexpr size_t kLongest = 40;
  if (text.size() <= kLongest) return "'" + std::string(text) + "'";
  size_t cut = kLongest;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return "'" + std::string(text.substr(0, cut)) + "...'";
}

std::optional<std::string_view> ValueAfterKey(std::string_view line, std::string_view key, size_t minimumLength,
                                              std::string& error) {
  if (CharacterCount(line) < minimumLength) return std::nullopt;
  const std::string_view trimmed = Trim(line);
  // The length test above counts the untrimmed line and this one the trimmed line: "   eq_value_0
  // " passes a minimum of 12, but trimmed it has 10 characters, fewer than the 11 of
  // "eq_value_0=", so it sets the error.
  if (CharacterCount(trimmed) < key.size()) {
    error = "line too short: " + Quoted(line);
    return std::nullopt;
  }
  // A well-formed line with another key gives no value and no error, so EQ_Load can try every
  // slider key on every line.
  if (trimmed.substr(0, key.size()) != key) return std::nullopt;
  return trimmed.substr(key.size());
}

std::string NotAnInteger(std::string_view value) { return "not an integer: " + Quoted(Trim(value)); }

}  // namespace

std::string SliderToolTip(int slider, int32_t position) {
  constexpr int kSingleBins = MB_EQ_SINGLE_BINS;
  constexpr double kHzPerBin = static_cast<double>(MB_SAMPLE_RATE) / MB_FRAME_SAMPLES;
  // The band values k whose gain is this slider's: the first, and the one after the last.
  int first = kSingleBins, end = kSingleBins;
  // Because k runs downwards, first and end finish at the lowest k with each gain. For example, if
  // k 4 to 7 give gain slider-1 and k 8 gives gain slider, first is 4 and end is 8. When no k
  // gives gain slider, end stays kSingleBins.
  for (int k = kSingleBins - 1; k >= 0; --k) {
    const int gain = MB_EQ_GAIN_OF_BAND(k);
    if (gain == slider - 1) first = k;
    if (gain == slider) end = k;
  }
  char gain[16];
  std::snprintf(gain, sizeof gain, "%.2f", mb::client::EQTrackBarValueToEQValue(position));
  // A band value times the bin width (sample rate over frame length) gives its frequency, rounded
  // to whole hertz.
  const long from = std::lround(first * kHzPerBin), to = std::lround(end * kHzPerBin);
  // The last slider's text has no upper bound.
  const std::string band = slider == MB_EQ_BANDS ? std::to_string(from) + " Hz and up"
                                       : std::to_string(from) + "–" + std::to_string(to) + " Hz";
  return band + ": gain " + gain;
}

std::string Equaliser::StartUp() {
  // Unchecking and then checking the lock leaves StartUp with locked_ set.
  checkBox1_CheckedChanged(false);
  checkBox1_CheckedChanged(true);
  // Profile 1 stays when the settings file has no line with the key.
  int32_t profile = 1;
  EQSettings_Load(profile);
  std::string repaired;
  if (!IsProfileNumber(profile)) {
    repaired = "The stored equaliser profile " + std::to_string(profile) + " is not 1, 2 or 3; profile 1 is used.";
    profile = 1;
  }
  EQSettingUsed_ = profile;
  // -1 is no profile, so EQ_Change saves nothing first and the stored profile is not overwritten
  // by the sliders' starting positions.
  EQSettingUsedOld_ = -1;
  EQ_Change(profile);  // also saves the number, so a repair is kept
  checkedProfile_ = profile;
  return repaired;
}

void Equaliser::SaveAtClose() {
  // Both the sliders and the profile number are saved, so the next StartUp loads them both.
  EQ_Save(EQSettingUsed_);
  EQSettings_Save(EQSettingUsed_);
}

void Equaliser::trackBar_Scroll(int slider, int32_t position) {
  // Slider numbers start at 1 here, and other numbers are ignored; the position is clamped to the
  // slider range before the gains go to the engine.
  if (slider < 1 || slider > MB_EQ_BANDS) return;
  trackBars_[slider - 1] = std::clamp(position, kSliderMinimum, kSliderMaximum);
  EQ_Update();
}

void Equaliser::ShiftAll(int step, int32_t blockedAt) {
  // When any slider already sits at the limit the step moves towards, no slider moves, which keeps
  // the curve's shape; with one slider at the maximum, plus does nothing.
  if (std::find(trackBars_.begin(), trackBars_.end(), blockedAt) != trackBars_.end()) return;
  for (int32_t& position : trackBars_) position += step;
  EQ_Update();
}

void Equaliser::EQPlusButton_Click() { ShiftAll(+1, kSliderMaximum); }
void Equaliser::EQMinusButton_Click() { ShiftAll(-1, kSliderMinimum); }

void Equaliser::checkBox1_CheckedChanged(bool checked) { locked_ = checked; }

void Equaliser::radioButton_CheckedChanged(int profile, bool checked) {
  // checkedProfile_ follows the button that is checked, and is 0 once the checked button reports
  // that it is unchecked.
  if (checked) {
    checkedProfile_ = profile;
  } else if (checkedProfile_ == profile) {
    checkedProfile_ = 0;
  }
  if (EQSettingUsed_ == profile) return;
  // EQSettingUsed_ is set before EQ_Change, which copies it into EQSettingUsedOld_, so afterwards
  // both hold the new profile and the next switch saves the sliders under it.
  EQSettingUsed_ = profile;
  EQ_Change(profile);
  EQ_Update();
  // Each profile switch sets the lock again.
  locked_ = true;
}

void Equaliser::button7_Click() {
  // The guide folder comes from location_, so the text names the folder where index.html is found.
  const std::string text =
      "The equalizer ('EQ') can compensate an inadequate frequency recording curve of your microphone before its "
      "recorded speech is sent to the imitator's imitation engine. For instance, when your microphone make does not "
      "recognize high frequencies well, the imitator might badly translate 's', 't', 'g', 'h', 'k' and 'p' noises. In "
      "this case, shift up the right sliders of the EQ (at the right there are the sliders to boost high frequencies, "
      "at the left those for deep frequencies). \n\n"
      "You can also move all sliders at once by pressing the plus or minus buttons, what might also improve the "
      "imitation quality if the microphone's sensibility is non-optimal for use with the imitator.\n\n"
      "Best practice is to run the real time imitation mode, speak test sentences into the microphone and try out "
      "different EQ settings until you get the best imitation results, i.e. until as many letters as possible are "
      "translated clearly.\n\n"
      "It is also effective to adjust the EQ sliders before clicking on the high quality imitation's 'Translate' "
      "button (that means it is NOT required to re-record the speech to apply new equalizer settings).\n\n"
      "You might also read the instructions shipped with the Mimicbox. See the link to the user guide in the 'More "
      "Apps...' window, or open the file index.html in " +
      location_.program().guide + " with your web browser.\n\n"
      "If the sliders are disabled, uncheck the 'Lock' check box.";
  dialogs_.ShowMessage({text, "Info about Equalizer", BoxIcon::Information});
}

bool Equaliser::EQSettings_Load(int32_t& profile) {
  const TextFile file = ReadTextLines(location_.ForReading(LastProfileFile()));
  std::string error = file.error;
  // A read error from the file reader skips every line and leads to the same warning.
  for (size_t i = 0; file.ok && i < file.lines.size() && error.empty(); ++i) {
    const auto value = ValueAfterKey(file.lines[i], kLastProfileKey, 17, error);
    if (!value) continue;
    // A later line with the key overrides an earlier one; once a value fails to parse, profile
    // keeps the last good value.
    if (auto number = ParseDecimalInt(*value)) {
      profile = *number;
    } else {
      error = NotAnInteger(*value);
    }
  }
  if (!error.empty()) {
    dialogs_.ShowMessage({"Error loading EQ settings: " + error, "Loading EQ settings failed", BoxIcon::Warning});
    return false;
  }
  return true;
}

bool Equaliser::EQSettings_Save(int32_t profile) {
  // One line, such as "eq_profile_last=2".
  const std::vector<std::string> lines = {kLastProfileKey + std::to_string(profile)};
  if (auto error = WriteTextLines(location_.PerUser(LastProfileFile()), lines)) {
    dialogs_.ShowMessage({"Error saving EQ settings: " + *error, "Saving EQ settings failed", BoxIcon::Warning});
    return false;
  }
  return true;
}

bool Equaliser::EQ_Load(int32_t profile) {
  const TextFile file = ReadTextLines(location_.ForReading(ProfileFile(profile)));
  std::string error = file.error;
  for (size_t i = 0; file.ok && i < file.lines.size() && error.empty(); ++i) {
    // Each line is tried against every slider key. A value outside the slider range is skipped
    // without a warning, and that slider keeps its position, as do sliders with no line; a value
    // that is not an integer stops loading with a warning.
    for (int slider = 0; slider < MB_EQ_BANDS && error.empty(); ++slider) {
      const auto value = ValueAfterKey(file.lines[i], ValueKey(slider), 12, error);
      if (!value) continue;
      const auto position = ParseDecimalInt(*value);
      if (!position) {
        error = NotAnInteger(*value);
      } else if (*position >= kSliderMinimum && *position <= kSliderMaximum) {
        trackBars_[slider] = *position;
      }
    }
  }
  if (!error.empty()) {
    dialogs_.ShowMessage({"Error loading EQ profile: " + error, "Loading EQ profile failed", BoxIcon::Warning});
    return false;
  }
  return true;
}

bool Equaliser::EQ_Save(int32_t profile) {
  std::vector<std::string> lines;
  // One line per slider, in slider order, such as "eq_value_0=5", in the form EQ_Load reads.
  for (int slider = 0; slider < MB_EQ_BANDS; ++slider) lines.push_back(ValueKey(slider) + std::to_string(trackBars_[slider]));
  if (auto error = WriteTextLines(location_.PerUser(ProfileFile(profile)), lines)) {
    dialogs_.ShowMessage({"Error saving EQ profile: " + *error, "Saving EQ profile failed", BoxIcon::Warning});
    return false;
  }
  return true;
}

void Equaliser::EQ_Change(int32_t profile) {
  // A number outside 1 to 3 shows the internal error and changes neither the sliders nor the
  // files.
  if (!IsProfileNumber(profile)) {
    dialogs_.ShowMessage({"internal error: wrong parameter to EQ_Change()!", "", BoxIcon::None});
    return;
  }
  // The sliders are saved under the profile shown before; when that save fails, nothing is loaded
  // and the unsaved positions stay.
  if (IsProfileNumber(EQSettingUsedOld_) && !EQ_Save(EQSettingUsedOld_)) return;
  EQ_Load(profile);
  EQSettingUsedOld_ = EQSettingUsed_;
  EQSettingUsed_ = profile;
  EQSettings_Save(profile);
}

void Equaliser::EQ_Update() {
  std::array<double, MB_EQ_BANDS> gains{};
  // Each slider position is converted to a gain, and all gains go to the engine in slider order.
  for (size_t i = 0; i < gains.size(); ++i) gains[i] = mb::client::EQTrackBarValueToEQValue(trackBars_[i]);
  engine_.SetEqualiser(gains);
}

}  // namespace quill
