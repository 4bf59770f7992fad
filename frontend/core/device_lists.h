// The two device lists kept current while the window is open: read at the start and again
// whenever the sound devices change, each choice kept by name so that it survives both.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "frontend/core/choice_list.h"
#include "frontend/core/controller_state.h"

namespace quill {

// Anything that gives the raw device names of a direction (capture: true).
template <typename F>
concept DeviceNamesSource = std::is_invocable_r_v<std::vector<std::string>, F, bool>;

// What the window asks of the sound devices, per direction (capture: true): the raw names by
// device number as they are now, the name of the device that device 0 stands for (empty when
// unknown), and a number that rises whenever either may have changed. Names alone never change.
struct DeviceLister {
  using Names = std::function<std::vector<std::string>(bool capture)>;
  using DefaultName = std::function<std::string(bool capture)>;
  using Generation = std::function<uint64_t()>;

  template <DeviceNamesSource F>
  DeviceLister(F names) : names(std::move(names)) {}  // implicit: names alone are a lister
  DeviceLister(Names names, DefaultName defaultName, Generation generation)
      : names(std::move(names)),
        defaultName(std::move(defaultName)),
        generation(std::move(generation)) {}

  Names names;
  DefaultName defaultName = [](bool) { return std::string(); };
  Generation generation = [] { return uint64_t{0}; };
};

// One direction's list. Entries are the shortened names by device number, the first showing
// the device it stands for ("default (USB Headset Mono)"), then an entry that is no device
// where one is offered (the virtual microphone), kept last. The choice is a name: a chosen
// device that is not listed keeps its name (saved as it is) while device 0 is used, and is
// selected again once it is listed.
class DeviceChoice {
 public:
  // The lists as they are now: raw names by number, and what device 0 stands for.
  void Update(const std::vector<std::string>& names, const std::string& defaultStandsFor);
  // The entry after the devices, or none.
  void Offer(std::optional<std::string> extra);
  // The user selected entry `entry` (nothing happens for no entry).
  void Choose(int entry);
  // A saved choice: the last entry of that name, or kept until one is listed; an empty name is
  // no choice.
  void Restore(const std::string& name);

  ChoiceList Shown() const;
  // The device in use: the chosen one, else 0 (also while the extra entry is chosen); -1 while
  // there is none.
  int Device() const;
  // The extra entry is chosen and offered.
  bool ExtraChosen() const;
  // What the settings keep: the chosen name, else the first device's; empty without devices.
  std::string Saved() const;
  // The chosen name, when it is not listed now.
  std::optional<std::string> Absent() const;

 private:
  int Listed(const std::string& name) const;  // the last entry of that name, or -1

  std::vector<std::string> names_;  // shortened, by device number
  std::string defaultStandsFor_;    // shortened
  std::optional<std::string> extra_;
  std::optional<std::string> chosen_;
  int entry_ = -1;  // the chosen entry; -1 while none is chosen or the chosen name is not listed
};

// Both directions, and the live monitor's choice among the playback devices, read again when
// the lister's generation has risen.
class DeviceLists {
 public:
  DeviceLists() : DeviceLists([](bool) { return std::vector<std::string>(); }) {}
  explicit DeviceLists(DeviceLister lister) : lister_(std::move(lister)) {}

  // Reads both directions now.
  void Read();
  // Reads both again when the devices changed since the last reading; true when it did.
  bool ReadIfChanged();

  DeviceChoice& Choice(bool capture) { return capture ? capture_ : playback_; }
  const DeviceChoice& Choice(bool capture) const { return capture ? capture_ : playback_; }
  DeviceChoice& Monitor() { return monitor_; }
  const DeviceChoice& Monitor() const { return monitor_; }

 private:
  DeviceLister lister_;
  uint64_t generation_ = 0;
  DeviceChoice capture_;
  DeviceChoice playback_;
  DeviceChoice monitor_;
};

// What the notice line says of the devices: in red, what is off while a direction has no device
// at all; else that the default stands in for a chosen device that is not connected; else
// nothing.
StatusLine DevicesNotice(const DeviceLists& lists);

}  // namespace quill
