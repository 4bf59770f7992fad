// The eight-band equaliser panel: slider positions, lock, profile buttons, the three profile
// files and the last-profile file, and the gains sent to the engine. Window thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "client/engine.h"
#include "client/equaliser_gain.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/settings_location.h"

namespace quill {

// The slider scale and its gains are the client layer's (client/equaliser_gain.h).
inline constexpr int kSliderMinimum = mb::client::kEQSliderMinimum;
inline constexpr int kSliderMaximum = mb::client::kEQSliderMaximum;
inline constexpr int kSliderStart = 6;

// The tool tip of slider 1 … 8 at `position`: the frequencies its gain weights and the gain,
// e.g. "0–1593 Hz: gain 1.04". The bands are the calculation's: gain ⌊7k / 512⌋ for the band
// values k < 512 (single transform bins of 44100 / 2048 Hz), the eighth gain above.
std::string SliderToolTip(int slider, int32_t position);

class Equaliser {
 public:
  Equaliser(mb::client::Engine& engine, Dialogs& dialogs, const SettingsLocation& location)
      : engine_(engine), dialogs_(dialogs), location_(location) {}

  // What the panel shows: trackBars[0] is trackBar1 (lowest band).
  const std::array<int32_t, MB_EQ_BANDS>& trackBars() const { return trackBars_; }
  bool locked() const { return locked_; }
  bool slidersEnabled() const { return !locked_; }  // also the plus and minus buttons
  int checkedProfile() const { return checkedProfile_; }  // 0: no profile button checked
  int32_t EQSettingUsed() const { return EQSettingUsed_; }

  // Start-up: lock the panel, read the last profile number and load that profile. A stored
  // number that is no profile (the file may be edited by hand) is taken as profile 1 and saved
  // so; the result then says so, for the notice line; otherwise it is empty.
  std::string StartUp();
  // Window close: save the sliders as the current profile, then its number.
  void SaveAtClose();

  // User events.
  void trackBar_Scroll(int slider, int32_t position);  // slider 1 … 8
  void EQPlusButton_Click();
  void EQMinusButton_Click();
  void checkBox1_CheckedChanged(bool checked);
  void radioButton_CheckedChanged(int profile, bool checked);  // profile button 1 … 3 changed state
  void button7_Click();

  // The settings operations; each failure shows its own warning.
  bool EQSettings_Load(int32_t& profile);
  bool EQSettings_Save(int32_t profile);
  bool EQ_Load(int32_t profile);
  bool EQ_Save(int32_t profile);
  void EQ_Change(int32_t profile);
  void EQ_Update();

 private:
  void ShiftAll(int step, int32_t blockedAt);

  mb::client::Engine& engine_;
  Dialogs& dialogs_;
  const SettingsLocation& location_;
  std::array<int32_t, MB_EQ_BANDS> trackBars_ = {kSliderStart, kSliderStart, kSliderStart, kSliderStart,
                                       kSliderStart, kSliderStart, kSliderStart, kSliderStart};
  bool locked_ = true;
  int checkedProfile_ = 0;
  int32_t EQSettingUsed_ = 1;
  int32_t EQSettingUsedOld_ = -1;
};

}  // namespace quill
