/*
 * Turns the activity mode and three facts about the run (something recorded, something translated,
 * samples in the real-time store) into a row of button captions, enabled states and one flag for
 * the lists. Idle enables each action from what it needs. Every other known mode starts from the
 * all-disabled row and changes only the one button that stops or cancels it. A value that is no
 * mode gives nothing.
 */
#include "frontend/core/state_table.h"

#include "frontend/core/controller_state.h"

namespace quill {

namespace {

constexpr const char* kSave = "Save to File...";

// Every mode but Idle disables all it does not name; this is that row.
ModeRow BusyRow() {
  // Both save buttons share one caption, and listsEnabled is false, so every busy mode also locks
  // the lists.
  return ModeRow{{"Record", false}, {"Translate", false}, {"Play", false}, {kSave, false},
                 {"Replay", false}, {kSave, false},      {"Start", false}, false};
}

}  // namespace

std::optional<ModeRow> StateTableRow(int32_t mode, bool recorded, bool calculated, bool store,
                                     DevicesPresent devices) {
  ModeRow row = BusyRow();
  // Start needs capture and playback at once. If either device is absent, Start stays disabled.
  const bool both = devices.capture && devices.playback;
  switch (mode) {
    case Idle:
      return ModeRow{{"Record", devices.capture},
                     {"Translate", recorded},
                     {"Play", calculated && devices.playback},
                     {kSave, calculated},
                     {"Replay", store && devices.playback},
                     {kSave, store},
                     {"Start", both},
                     true};
    case Recording:
      row.button2 = {"Stop", true};
      return row;
    case Translating:
      row.button3 = {"Cancel", true};
      return row;
    case PlayingResult:
      row.button5 = {"Stop", true};
      return row;
    case RealTime:
      row.button1 = {"Stop", true};
      return row;
    case ReplayingRealTime:
      row.button8 = {"Stop", true};
      return row;
    case StartingRealTime:
      // The caption already reads Stop, but the button stays disabled until the mode becomes
      // RealTime.
      row.button1 = {"Stop", false};
      return row;
    default:
      return std::nullopt;
  }
}

}  // namespace quill
