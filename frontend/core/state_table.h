// What the 50 ms timer makes of the activity mode: the caption and enabled state of every
// main button and whether the four lists work. A pure function, so every row is testable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quill {

struct ButtonState {
  std::string caption;
  bool enabled = false;
  bool operator==(const ButtonState&) const = default;
};

struct ModeRow {
  ButtonState button2;  // Record / Stop
  ButtonState button3;  // Translate / Cancel
  ButtonState button5;  // Play / Stop
  ButtonState button6;  // Save to File... (result)
  ButtonState button8;  // Replay / Stop
  ButtonState button9;  // Save to File... (real-time store)
  ButtonState button1;  // Start / Stop (real time)
  bool listsEnabled = false;  // the four lists, the Low latency box and Live options...
  bool operator==(const ModeRow&) const = default;
};

// Which directions have a device at all; what needs a missing one does not start.
struct DevicesPresent {
  bool capture = true;
  bool playback = true;
};

// The row for `mode`; nothing for a value that is no mode (the controls then stay as they are).
// recorded, calculated: a recording / translation was started in this run; store: the
// real-time store holds samples.
std::optional<ModeRow> StateTableRow(int32_t mode, bool recorded, bool calculated, bool store,
                                     DevicesPresent devices = {});

}  // namespace quill
