/*
 * Keeps each direction's device list together with the user's choice, held as a name so that the
 * choice survives lists that change. Update rebuilds the shortened entries and finds the chosen
 * name again with Listed. Offer adds or removes the entry after the devices. DeviceLists::Read
 * refreshes capture and playback, and the monitor from the playback names, whenever the lister's
 * generation has risen. DevicesNotice builds its text from each choice's Device and Absent.
 */
#include "frontend/core/device_lists.h"

#include "frontend/core/device_names.h"

namespace quill {

void DeviceChoice::Update(const std::vector<std::string>& names,
                          const std::string& defaultStandsFor) {
  // Read before names_ changes, because ExtraChosen compares entry_ with the old list's size.
  const bool extra = ExtraChosen();
  names_ =
      DeviceListEntries(static_cast<int32_t>(names.size()), [&](int32_t i) { return names[i]; });
  defaultStandsFor_ = ShortenDeviceName(defaultStandsFor);
  // A number always means the same device, so a chosen entry stays right; a kept name may now
  // be listed. The extra entry moves to stay last.
  if (extra) entry_ = static_cast<int>(names_.size());
  // A device entry past the end of the new, shorter list is no longer valid.
  if (entry_ >= static_cast<int>(names_.size()) && !extra) entry_ = -1;
  // A chosen name that had no entry gets one back once a device of that name is listed again, such
  // as a device that was plugged back in.
  if (entry_ < 0 && chosen_) entry_ = Listed(*chosen_);
}

void DeviceChoice::Offer(std::optional<std::string> extra) {
  // A different extra entry no longer matches the choice, so the entry is dropped; the name stays
  // in chosen_ and may still be found among the devices.
  if (ExtraChosen() && extra != extra_) entry_ = -1;
  extra_ = std::move(extra);
  if (entry_ < 0 && chosen_) entry_ = Listed(*chosen_);
}

void DeviceChoice::Choose(int entry) {
  // The extra entry counts as one more entry after the devices.
  const int count = static_cast<int>(names_.size()) + (extra_ ? 1 : 0);
  if (entry < 0 || entry >= count) return;
  entry_ = entry;
  chosen_ = entry < static_cast<int>(names_.size()) ? names_[entry] : *extra_;
}

void DeviceChoice::Restore(const std::string& name) {
  if (name.empty()) return;  // saved while there was no device
  chosen_ = name;
  entry_ = Listed(name);
}

ChoiceList DeviceChoice::Shown() const {
  // With no chosen entry, the list marks the device actually in use: 0, or -1 when there are no
  // devices.
  ChoiceList list{names_, entry_ >= 0 ? entry_ : Device()};
  if (!list.entries.empty() && !defaultStandsFor_.empty()) {
    list.entries[0] += " (" + defaultStandsFor_ + ")";
  }
  if (extra_) list.entries.push_back(*extra_);
  return list;
}

int DeviceChoice::Device() const {
  // The extra entry and a chosen name that is not listed both fall back to device 0.
  if (entry_ >= 0 && !ExtraChosen()) return entry_;
  return names_.empty() ? -1 : 0;
}

bool DeviceChoice::ExtraChosen() const {
  return extra_ && entry_ == static_cast<int>(names_.size());
}

std::string DeviceChoice::Saved() const {
  if (chosen_) return *chosen_;
  // With nothing chosen, the first device's name is kept, so the default is saved.
  return names_.empty() ? std::string() : names_[0];
}

std::optional<std::string> DeviceChoice::Absent() const {
  return chosen_ && entry_ < 0 ? chosen_ : std::nullopt;
}

int DeviceChoice::Listed(const std::string& name) const {
  // The extra entry is matched first; among the devices, the search runs from the end so that the
  // last entry of a repeated name wins.
  if (extra_ && *extra_ == name) return static_cast<int>(names_.size());
  for (int i = static_cast<int>(names_.size()) - 1; i >= 0; --i) {
    if (names_[i] == name) return i;
  }
  return -1;
}

void DeviceLists::Read() {
  // The generation is taken before reading, so a change that happens during the reading raises it
  // again and the next ReadIfChanged reads once more.
  generation_ = lister_.generation();
  for (const bool capture : {true, false}) {
    // The names first: reading them brings the default's name up to date too.
    const std::vector<std::string> names = lister_.names(capture);
    const std::string defaultName = lister_.defaultName(capture);
    Choice(capture).Update(names, defaultName);
    // The monitor chooses among the playback devices, so it gets the same names.
    if (!capture) monitor_.Update(names, defaultName);
  }
}

bool DeviceLists::ReadIfChanged() {
  if (lister_.generation() == generation_) return false;
  Read();
  return true;
}

StatusLine DevicesNotice(const DeviceLists& lists) {
  // Device returns -1 only when a direction has no devices at all.
  const bool capture = lists.Choice(true).Device() >= 0;
  const bool playback = lists.Choice(false).Device() >= 0;
  if (!capture && !playback) {
    return {"No sound server or sound device found: recording and playing are off.",
            StatusColour::Red};
  }
  if (!capture) {
    return {"No recording device found: recording and real-time imitation are off.",
            StatusColour::Red};
  }
  if (!playback) {
    return {"No playback device found: playing and real-time imitation are off.",
            StatusColour::Red};
  }
  std::string text;
  // A name is added for each direction whose chosen device is absent; when neither is absent, the
  // text stays empty.
  for (const auto& [direction, use] : {std::pair{true, "recording"}, std::pair{false, "playing"}}) {
    if (const auto absent = lists.Choice(direction).Absent()) {
      if (!text.empty()) text += " ";
      text += "\"" + *absent + "\" is not connected: " + use + " uses the default until it is.";
    }
  }
  return {text, StatusColour::Black};
}

}  // namespace quill
