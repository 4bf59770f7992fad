/*
 * Tests StateTableRow, which maps a mode number, three conditions (recorded, calculated, store)
 * and optionally the devices present to a ModeRow of button captions, enabled flags and whether
 * the lists are enabled. A table pins the whole row for each mode from 0 to 6. Further tests check
 * that modes 1 to 6 ignore the conditions and the devices, that missing devices turn off what
 * needs them in mode 0, and that -1, 7 and 1000 give an empty optional.
 */
#include "frontend/core/state_table.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

constexpr const char* kSave = "Save to File...";

// One expected result: the arguments passed and the full ModeRow they must give, compared with
// ModeRow's equality.
struct Case {
  int32_t mode;
  bool recorded, calculated, store;
  ModeRow row;
};

// Every column of the table; mode 0 with its three conditions off, on and mixed.
const Case kCases[] = {
    {0, false, false, false,
     {{"Record", true}, {"Translate", false}, {"Play", false}, {kSave, false}, {"Replay", false}, {kSave, false},
      {"Start", true}, true}},
    {0, true, true, true,
     {{"Record", true}, {"Translate", true}, {"Play", true}, {kSave, true}, {"Replay", true}, {kSave, true},
      {"Start", true}, true}},
    {0, true, false, true,
     {{"Record", true}, {"Translate", true}, {"Play", false}, {kSave, false}, {"Replay", true}, {kSave, true},
      {"Start", true}, true}},
    {0, false, true, false,
     {{"Record", true}, {"Translate", false}, {"Play", true}, {kSave, true}, {"Replay", false}, {kSave, false},
      {"Start", true}, true}},
    {1, true, true, true,
     {{"Stop", true}, {"Translate", false}, {"Play", false}, {kSave, false}, {"Replay", false}, {kSave, false},
      {"Start", false}, false}},
    {2, true, true, true,
     {{"Record", false}, {"Cancel", true}, {"Play", false}, {kSave, false}, {"Replay", false}, {kSave, false},
      {"Start", false}, false}},
    {3, true, true, true,
     {{"Record", false}, {"Translate", false}, {"Stop", true}, {kSave, false}, {"Replay", false}, {kSave, false},
      {"Start", false}, false}},
    {4, true, true, true,
     {{"Record", false}, {"Translate", false}, {"Play", false}, {kSave, false}, {"Replay", false}, {kSave, false},
      {"Stop", true}, false}},
    {5, true, true, true,
     {{"Record", false}, {"Translate", false}, {"Play", false}, {kSave, false}, {"Stop", true}, {kSave, false},
      {"Start", false}, false}},
    // Real time starting: everything waits for the run, whose Stop the start then enables.
    {6, true, true, true,
     {{"Record", false}, {"Translate", false}, {"Play", false}, {kSave, false}, {"Replay", false}, {kSave, false},
      {"Stop", false}, false}},
};

TEST(StateTable, EveryModeGivesItsRow) {
  for (const Case& c : kCases) {
    // The trace names the inputs, so a failed comparison shows which row of kCases it came from.
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " recorded " << c.recorded << " calculated "
                                    << c.calculated << " store " << c.store);
    const auto row = StateTableRow(c.mode, c.recorded, c.calculated, c.store);
    // Ends the test before *row would read an empty optional.
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(*row, c.row);
  }
}

TEST(StateTable, BusyModesIgnoreTheConditions) {
  // Compares the two optionals whole, so two empty results would also pass; the table test is what
  // pins these modes to a present row.
  for (int32_t mode = 1; mode <= 6; ++mode) {
    EXPECT_EQ(StateTableRow(mode, false, false, false), StateTableRow(mode, true, true, true)) << mode;
  }
}

// Without a device of a direction, what needs it stays off in idle: recording needs capture,
// playing playback, real time both; translating and saving need none. A running operation keeps
// its Stop whatever the devices.
TEST(StateTable, WhatNeedsAMissingDeviceStaysOff) {
  // The four flags are the expected enabled states of button2, button5, button8 and button1 in
  // mode 0; for example {false, true}, no capture, keeps Play and Replay on but turns Record and
  // Start off.
  struct DeviceCase {
    DevicesPresent devices;
    bool record, play, replay, start;
  } const cases[] = {
      {{true, true}, true, true, true, true},
      {{false, true}, false, true, true, false},
      {{true, false}, true, false, false, false},
      {{false, false}, false, false, false, false},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "capture " << c.devices.capture << " playback "
                                    << c.devices.playback);
    // Dereferenced unchecked, since the table test shows that mode 0 gives a row.
    const ModeRow row = *StateTableRow(0, true, true, true, c.devices);
    EXPECT_EQ(row.button2, (ButtonState{"Record", c.record}));
    EXPECT_EQ(row.button5, (ButtonState{"Play", c.play}));
    EXPECT_EQ(row.button8, (ButtonState{"Replay", c.replay}));
    EXPECT_EQ(row.button1, (ButtonState{"Start", c.start}));
    // Buttons 3, 6 and 9 and the lists need no device, so with every condition true they stay
    // enabled.
    EXPECT_TRUE(row.button3.enabled && row.button6.enabled && row.button9.enabled &&
                row.listsEnabled);
    // Each busy mode must give with these devices the same row as with the default devices
    // argument.
    for (int32_t mode = 1; mode <= 6; ++mode) {
      EXPECT_EQ(StateTableRow(mode, true, true, true, c.devices),
                StateTableRow(mode, true, true, true))
          << mode;
    }
  }
}

TEST(StateTable, ValuesThatAreNoModeChangeNothing) {
  for (int32_t mode : {-1, 7, 1000}) EXPECT_FALSE(StateTableRow(mode, true, true, true).has_value()) << mode;
}

}  // namespace
}  // namespace quill
