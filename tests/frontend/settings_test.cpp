// The settings files and the equaliser panel, with the default files in a private program
// folder and the per-user files in a private data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "frontend/core/equaliser.h"
#include "frontend/core/gui_settings.h"
#include "frontend/core/main_controller.h"
#include "frontend/core/quality.h"
#include "tests/frontend/fakes.h"
#include "tests/frontend/frontend_files.h"

namespace quill {
namespace {

using test::FakeDialogs;
using test::FakeEngine;
using test::FrontendFiles;

// Device listers handed to MainController::StartUp. Both ignore their bool argument. NoDevices
// leaves the input list with no entry, so its selection is -1 (see the last test). DefaultDevices
// gives one entry.
std::vector<std::string> NoDevices(bool) { return {}; }
std::vector<std::string> DefaultDevices(bool) { return {"default"}; }

// Each test gets fresh program and data folders from FrontendFiles. The files written there stay
// private to that test.
class EqualiserTest : public testing::Test {
 protected:
  FrontendFiles files{true};
  // Points at the data folder. The Equaliser looks for per-user files there first and falls back
  // to the defaults in the program folder, as PerUserFilesWinOverTheDefaults shows.
  SettingsLocation location{files.data()};
  FakeEngine engine;
  FakeDialogs dialogs;
  // Declared after engine, dialogs and location because it is built from them. Members are
  // constructed in declaration order, so moving this line up would hand it references to objects
  // not yet built.
  Equaliser eq{engine, dialogs, location};

  // Overwrites the default profile file in the program folder; for example, n = 2 writes
  // EQProfile2.txt. Loads read it only while the user has no copy of that profile.
  void WriteDefaultProfile(int n, const std::vector<std::string>& lines) {
    FrontendFiles::Write((files.program() / ("EQProfile" + std::to_string(n) + ".txt")).string(), lines);
  }
  // Replaces the default last-profile file, which EQSettings_Load reads when the user has none.
  void WriteDefaultLastProfile(const std::vector<std::string>& lines) {
    FrontendFiles::Write((files.program() / "EQSettings.txt").string(), lines);
  }
};

// The table shows the profile rules. Accepted values run from 1 to 11, so 0 and 12 are ignored. A
// line becomes a candidate only with more than 11 characters, counted as characters, not bytes. A
// bad value ends the load with a warning, but values read before it stay set.
TEST_F(EqualiserTest, ProfileLinesFollowTheParsingRules) {
  struct Case {
    std::vector<std::string> lines;
    // Expected trackBars()[3], the slider that key eq_value_3 sets. Keys and this index both count
    // from 0.
    int32_t slider4;
    // Expected result of EQ_Load. False also means exactly one warning box with the caption and
    // text checked below.
    bool ok;
  } const cases[] = {
      {{"eq_value_3=12"}, 6, true},               // out of range: ignored
      {{"eq_value_3=0"}, 6, true},
      {{"eq_value_3= 9 "}, 9, true},              // spaces around the value
      {{"   \teq_value_3=9"}, 9, true},           // spaces before the key
      {{"eq_value_3=+4"}, 4, true},
      {{"eq_value_3=11", "eq_value_3=1"}, 1, true},  // a later line wins
      {{"eq_value_3="}, 6, true},                 // 11 characters: not a candidate
      {{"eq_value_4=9", "x"}, 6, true},           // another slider; short junk ignored
      {{"eq_value_3=3", "eq_value_3=nine", "eq_value_3=5"}, 3, false},  // stops at the bad value
      {{"eq_value_3=3", "            x"}, 3, false},  // long line, too short once trimmed
      {{"äöüäöü"}, 6, true},                      // 12 bytes but 6 characters: not a candidate
      {{"eq_value_3=3", "  äöüäöüäöü  "}, 3, false},  // 14 characters, 10 once trimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    // Profile 1 puts all eight sliders at 6 before each case, so every case starts from the same
    // values. Dialogs are cleared after this load, so a warning from it cannot count against the
    // case.
    eq.EQ_Load(1);  // defaults: all 6
    dialogs.Clear();
    WriteDefaultProfile(2, c.lines);
    // Case "eq_value_3=3" then "eq_value_3=nine": the first line sets 3, the second fails, so the
    // load returns false and the slider stays at 3. The third line is never read.
    EXPECT_EQ(eq.EQ_Load(2), c.ok);
    EXPECT_EQ(eq.trackBars()[3], c.slider4);
    if (c.ok) {
      EXPECT_TRUE(dialogs.Boxes().empty());
    } else {
      ASSERT_EQ(dialogs.Boxes().size(), 1u);
      EXPECT_EQ(dialogs.Boxes()[0].caption, "Loading EQ profile failed");
      // rfind with position 0 tests only that the text starts with this prefix. The detail after
      // it is left open.
      EXPECT_EQ(dialogs.Boxes()[0].text.rfind("Error loading EQ profile: ", 0), 0u);
      EXPECT_EQ(dialogs.Boxes()[0].icon, BoxIcon::Warning);
    }
  }
  // Checked once after all cases. Neither the profile 1 resets nor the case loads may call the
  // engine.
  EXPECT_TRUE(engine.Calls().empty()) << "loading a profile sends nothing to the engine";
}

// The stored number is read as is here, so -4 is accepted. Values outside 1 to 3 are repaired
// later by the controller's start. A number too large for int32 fails with a warning and leaves
// the profile untouched.
TEST_F(EqualiserTest, LastProfileLinesFollowTheParsingRules) {
  struct Case {
    std::vector<std::string> lines;
    int32_t profile;
    bool ok;
  } const cases[] = {
      {{"eq_profile_last=2"}, 2, true},
      {{"  eq_profile_last= +3 "}, 3, true},
      {{"eq_profile_last=-4"}, -4, true},
      {{"eq_profile_last=2", "eq_profile_last=3"}, 3, true},
      {{"eq_profile_last="}, 1, true},      // 16 characters: not a candidate
      {{"profile=2"}, 1, true},
      {{}, 1, true},
      {{"eq_profile_last=2", "eq_profile_last=two"}, 2, false},
      {{"eq_profile_last=99999999999"}, 1, false},
      {{"                 2"}, 1, false},   // long line, too short once trimmed
  };
  for (const Case& c : cases) {
    // back() on an empty vector is undefined, so the case with no lines gets its own label.
    SCOPED_TRACE(c.lines.empty() ? "(empty)" : c.lines.back());
    dialogs.Clear();
    WriteDefaultLastProfile(c.lines);
    // Preset to 1, so a case with no candidate line shows the value left untouched, for example
    // "profile=2" gives 1.
    int32_t profile = 1;
    EXPECT_EQ(eq.EQSettings_Load(profile), c.ok);
    EXPECT_EQ(profile, c.profile);
    // A failed load shows exactly one box with this caption. A successful one shows none.
    EXPECT_EQ(dialogs.Captions(), c.ok ? std::vector<std::string>{} : std::vector<std::string>{"Loading EQ settings failed"});
  }
}

// The per-user names are the default names with a prefix. Both per-user files exist here, so both
// loads take them and skip the defaults. Sliders the profile does not name keep 6; only slider 1
// (2) and slider 8 (10) change.
TEST_F(EqualiserTest, PerUserFilesWinOverTheDefaults) {
  FrontendFiles::Write(files.User("Harlow_EQSettings.txt"), {"eq_profile_last=3"});
  FrontendFiles::Write(files.User("Harlow_EQProfile3.txt"), {"eq_value_0=2", "eq_value_7=10"});
  int32_t profile = 1;
  ASSERT_TRUE(eq.EQSettings_Load(profile));
  EXPECT_EQ(profile, 3);
  ASSERT_TRUE(eq.EQ_Load(3));
  EXPECT_EQ(eq.trackBars(), (std::array<int32_t, 8>{2, 6, 6, 6, 6, 6, 6, 10}));
}

// With the defaults removed and no user files, each load fails and shows its own box, in call
// order. The profile argument is left at 1.
TEST_F(EqualiserTest, MissingFilesShowTheirWarnings) {
  std::filesystem::remove(files.program() / "EQSettings.txt");
  std::filesystem::remove(files.program() / "EQProfile2.txt");
  int32_t profile = 1;
  EXPECT_FALSE(eq.EQSettings_Load(profile));
  EXPECT_EQ(profile, 1);
  EXPECT_FALSE(eq.EQ_Load(2));
  EXPECT_EQ(dialogs.Captions(), (std::vector<std::string>{"Loading EQ settings failed", "Loading EQ profile failed"}));
}

// Unlocked sliders run from 1 to 11. Plus raises all of them by one only if none is at 11. Minus
// lowers them only if none is at 1. A shift that cannot happen changes nothing and sends nothing.
TEST_F(EqualiserTest, PlusAndMinusShiftOnlyWhileEverySliderCanFollow) {
  eq.checkBox1_CheckedChanged(false);
  // Slider numbers here run from 1 to 8, but trackBars() counts from 0. So slider 3, set to 11,
  // shows as trackBars()[2] below and blocks the plus.
  for (int k = 1; k <= 8; ++k) eq.trackBar_Scroll(k, k == 3 ? 11 : 5);
  // Drops the gains sent by the eight scrolls, so the check after Plus sees only what Plus itself
  // sent.
  engine.ClearCalls();
  eq.EQPlusButton_Click();
  EXPECT_EQ(eq.trackBars(), (std::array<int32_t, 8>{5, 5, 11, 5, 5, 5, 5, 5}));
  EXPECT_TRUE(engine.Calls().empty()) << "nothing sent";

  for (int k = 1; k <= 8; ++k) eq.trackBar_Scroll(k, 2);
  // All eight sliders go from 2 to 1, and one update sends gain 0.25 for each, the value
  // SliderToolTip gives for 1.
  eq.EQMinusButton_Click();
  EXPECT_EQ(eq.trackBars(), (std::array<int32_t, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(engine.LastGains(), (std::array<double, 8>{0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25}));
  engine.ClearCalls();
  // Every slider is already at 1, the bottom of the range, so Minus neither moves nothing nor
  // sends anything.
  eq.EQMinusButton_Click();
  EXPECT_TRUE(engine.Calls().empty());
  // Nothing is at 11, so Plus still works: slider 1 goes from 1 to 2.
  eq.EQPlusButton_Click();
  EXPECT_EQ(eq.trackBars()[0], 2);
}

// One scroll sends all eight gains at once. Slider 1 is still at its start value 6, giving
// 1.0404…, shown as 1.04 in the tool tip. Slider 8 at 11 gives 4.3297…, shown as 4.33.
TEST_F(EqualiserTest, SliderMovesSendTheGainsAtOnce) {
  eq.trackBar_Scroll(8, 11);
  const auto gains = engine.LastGains();
  ASSERT_TRUE(gains.has_value());
  EXPECT_NEAR((*gains)[0], 1.0403948973, 1e-10);
  EXPECT_NEAR((*gains)[7], 4.3296861695, 1e-10);
}

// The bands as the calculation weights them: bins 0…73, 74…146, …, 439…511 of 21.5 Hz, then
// everything from bin 512 (11025 Hz) up.
TEST(SliderToolTips, GiveEachBandsFrequenciesAndGain) {
  const std::pair<int, std::string> bands[] = {
      {1, "0\u20131593 Hz"},    {2, "1593\u20133165 Hz"}, {3, "3165\u20134737 Hz"}, {4, "4737\u20136309 Hz"},
      {5, "6309\u20137881 Hz"}, {6, "7881\u20139453 Hz"}, {7, "9453\u201311025 Hz"}, {8, "11025 Hz and up"},
  };
  for (const auto& [slider, band] : bands) EXPECT_EQ(SliderToolTip(slider, 6), band + ": gain 1.04");
  // Value 1 gives 0.25, the same gain the Minus test sees sent for sliders at 1.
  EXPECT_EQ(SliderToolTip(3, 1), "3165\u20134737 Hz: gain 0.25");
  EXPECT_EQ(SliderToolTip(8, 11), "11025 Hz and up: gain 4.33");
}

// A new Equaliser starts locked. Checking checkBox1 locks the sliders and unchecking it unlocks
// them.
TEST_F(EqualiserTest, TheLockEnablesTheSlidersOnlyWhenUnchecked) {
  EXPECT_FALSE(eq.slidersEnabled());
  eq.checkBox1_CheckedChanged(false);
  EXPECT_TRUE(eq.slidersEnabled());
  eq.checkBox1_CheckedChanged(true);
  EXPECT_FALSE(eq.slidersEnabled());
}

// StartUp reads last profile 2 from the default file and loads profile 2. It keeps the sliders
// locked and sends nothing. It writes the per-user last-profile file but no profile file.
TEST_F(EqualiserTest, StartUpLoadsTheLastProfileLockedAndSendsNothing) {
  WriteDefaultLastProfile({"eq_profile_last=2"});
  eq.StartUp();
  EXPECT_TRUE(eq.locked());
  EXPECT_EQ(eq.checkedProfile(), 2);
  EXPECT_EQ(eq.EQSettingUsed(), 2);
  // Profile 2's stored values, not the 6s that profile 1 gives.
  EXPECT_EQ(eq.trackBars(), (std::array<int32_t, 8>{5, 5, 6, 6, 7, 7, 8, 8}));
  EXPECT_TRUE(engine.Calls().empty());
  EXPECT_TRUE(dialogs.Boxes().empty());
  EXPECT_FALSE(std::filesystem::exists(files.User("Harlow_EQProfile2.txt"))) << "nothing saved before loading";
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_EQSettings.txt")), (std::vector<std::string>{"eq_profile_last=2"}));
}

// Switching profiles first saves the profile being left, then loads the new one. It records the
// new one as last, sends its gains once and locks the sliders again.
TEST_F(EqualiserTest, SwitchingProfilesSavesTheOldOneFirst) {
  eq.StartUp();
  eq.checkBox1_CheckedChanged(false);
  eq.trackBar_Scroll(1, 9);
  engine.ClearCalls();
  // Unchecking a button only reports the old choice going away; only the true call for button 2
  // starts the switch.
  eq.radioButton_CheckedChanged(1, false);  // the old button unchecks first: nothing happens
  eq.radioButton_CheckedChanged(2, true);
  // All eight keys are written, the unchanged 6s included, in key order from eq_value_0.
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_EQProfile1.txt")),
            (std::vector<std::string>{"eq_value_0=9", "eq_value_1=6", "eq_value_2=6", "eq_value_3=6", "eq_value_4=6",
                                      "eq_value_5=6", "eq_value_6=6", "eq_value_7=6"}));
  EXPECT_EQ(eq.trackBars(), (std::array<int32_t, 8>{5, 5, 6, 6, 7, 7, 8, 8}));
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_EQSettings.txt")), (std::vector<std::string>{"eq_profile_last=2"}));
  // Exactly one engine call, as FakeEngine records it.
  EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"076"}));
  // Slider 1 of profile 2 is at 5, which gives gain 0.7823…
  EXPECT_NEAR((*engine.LastGains())[0], 0.7822518025, 1e-10);
  EXPECT_TRUE(eq.locked());
  EXPECT_EQ(eq.checkedProfile(), 2);

  engine.ClearCalls();
  // Checking the profile already in use again is ignored: no save, no load, no call and no box.
  eq.radioButton_CheckedChanged(2, true);  // the selected profile again: nothing
  EXPECT_TRUE(engine.Calls().empty());
  EXPECT_TRUE(dialogs.Boxes().empty());
}

// The save of profile 1 fails, so the switch stops. A warning box appears, slider 1 keeps 9 and
// the last-profile file still names 1. EQSettingUsed already reports 3 and the sliders stay
// locked.
TEST_F(EqualiserTest, AFailedSaveOfTheOldProfileStopsTheSwitch) {
  eq.StartUp();
  eq.trackBar_Scroll(1, 9);
  // A folder at the file's path makes the write of profile 1 fail.
  std::filesystem::create_directory(files.User("Harlow_EQProfile1.txt"));  // in the way of the file
  eq.radioButton_CheckedChanged(3, true);
  EXPECT_EQ(dialogs.Captions(), (std::vector<std::string>{"Saving EQ profile failed"}));
  EXPECT_EQ(eq.trackBars()[0], 9) << "the new profile is not loaded";
  EXPECT_EQ(eq.EQSettingUsed(), 3);
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_EQSettings.txt")), (std::vector<std::string>{"eq_profile_last=1"}));
  EXPECT_TRUE(eq.locked());
}

// The last-profile file is the user's and may be edited by hand: a number that is no profile
// is taken as profile 1, said once in the notice line (no box), and the repair is saved, so
// the next start is quiet.
TEST_F(EqualiserTest, AStoredProfileOutOfRangeIsRepairedToProfileOne) {
  // Values outside 1 to 3, including 0, a negative number and the int32 maximum. Each value starts
  // from an emptied per-user folder holding only the hand-edited last-profile file.
  for (const char* stored : {"5", "0", "-4", "2147483647"}) {
    SCOPED_TRACE(stored);
    std::filesystem::remove_all(files.data() + "/Mimicbox");
    std::filesystem::create_directories(files.data() + "/Mimicbox");
    FrontendFiles::Write(files.User("Harlow_EQSettings.txt"), {std::string("eq_profile_last=") + stored});
    // Start 1 finds the bad value, repairs it and says so once. Start 2 reads the repaired file
    // and must stay silent.
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      FakeDialogs boxes;
      // The work runner drops its work, so nothing runs in the background in this test.
      MainController controller{engine, boxes, files.Location(), [](std::function<void()>) {}};
      controller.StartUp(DefaultDevices);
      EXPECT_TRUE(boxes.Boxes().empty());
      EXPECT_EQ(controller.equaliser().checkedProfile(), 1);
      EXPECT_EQ(controller.equaliser().EQSettingUsed(), 1);
      EXPECT_EQ(controller.equaliser().trackBars(), (std::array<int32_t, 8>{6, 6, 6, 6, 6, 6, 6, 6}));
      EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_EQSettings.txt")),
                (std::vector<std::string>{"eq_profile_last=1"}));
      // For stored "5" the first notice reads "The stored equaliser profile 5 is not 1, 2 or 3;
      // profile 1 is used."; the second start expects an empty line.
      const std::string said = start == 1 ? std::string("The stored equaliser profile ") + stored +
                                                " is not 1, 2 or 3; profile 1 is used."
                                          : "";
      EXPECT_EQ(controller.state().Notice(), StatusLine{said});
      // Close writes the settings again, and the repaired value survives it.
      controller.Close();
      EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_EQSettings.txt")),
                (std::vector<std::string>{"eq_profile_last=1"}));
      // No profile file is ever made under the bad number, for example none for profile 5.
      EXPECT_FALSE(std::filesystem::exists(files.User(std::string("Harlow_EQProfile") + stored + ".txt")));
    }
  }
}

// Every variant gives the same four lines. CR LF, LF and a lone CR each end a line, and the byte
// order mark is dropped. A last line with no end still counts, and a final line end adds no empty
// line.
TEST(TextFiles, ReadAnyLineEndAndByteOrderMark) {
  mb::test::TempDir temp;
  const std::string path = temp.File("f.txt");
  const std::vector<uint8_t> variants[] = {
      {'a', '=', '1', '\r', '\n', 'b', '\n', 'c', '\r', 'd'},
      {0xEF, 0xBB, 0xBF, 'a', '=', '1', '\n', 'b', '\r', 'c', '\r', '\n', 'd', '\n'},
      {0xFF, 0xFE, 'a', 0, '=', 0, '1', 0, '\n', 0, 'b', 0, '\n', 0, 'c', 0, '\r', 0, 'd', 0},
      {0xFE, 0xFF, 0, 'a', 0, '=', 0, '1', 0, '\r', 0, '\n', 0, 'b', 0, '\n', 0, 'c', 0, '\n', 0, 'd'},
  };
  for (const auto& bytes : variants) {
    mb::test::WriteBytes(path, bytes);
    EXPECT_EQ(ReadTextLines(path).lines, (std::vector<std::string>{"a=1", "b", "c", "d"}));
  }
}

// UTF-16 that is not well-formed is refused whole, never patched: the read fails and says why.
TEST(TextFiles, RefuseUtf16ThatIsNotWellFormed) {
  // Each malformed variant fails as a whole: no lines come back, and the error names the cause.
  mb::test::TempDir temp;
  const std::string path = temp.File("f.txt");
  const std::vector<uint8_t> variants[] = {
      {0xFF, 0xFE, 'a', 0, '=', 0, 0x00, 0xD8, '\n', 0},  // lone high surrogate, little-endian
      {0xFE, 0xFF, 0, 'a', 0, '=', 0xDC, 0x00},             // lone low surrogate, big-endian
      {0xFF, 0xFE, 'a', 0, '=', 0, '1'},                    // half a code unit at the end
  };
  for (const auto& bytes : variants) {
    mb::test::WriteBytes(path, bytes);
    const TextFile file = ReadTextLines(path);
    EXPECT_FALSE(file.ok);
    EXPECT_TRUE(file.lines.empty());
    EXPECT_NE(file.error.find("not valid UTF-16"), std::string::npos) << file.error;
  }
}

// Lines are written in UTF-8 with CR LF after each one, the last line included. has_value() true
// means an error: a missing folder or a folder in the file's place both fail.
TEST(TextFiles, WriteUtf8WithCrLfAndReplaceWhole) {
  mb::test::TempDir temp;
  const std::string path = temp.File("f.txt");
  // The ä below is written as its two UTF-8 bytes C3 A4.
  ASSERT_FALSE(WriteTextLines(path, {"InputDevice=Mikrofon ä", "x=1"}).has_value());
  const std::string expected = "InputDevice=Mikrofon \xC3\xA4\r\nx=1\r\n";
  EXPECT_EQ(mb::test::ReadBytes(path), std::vector<uint8_t>(expected.begin(), expected.end()));
  EXPECT_TRUE(WriteTextLines(temp.File("missing/f.txt"), {"x"}).has_value());
  std::filesystem::create_directory(temp.File("dir.txt"));
  EXPECT_TRUE(WriteTextLines(temp.File("dir.txt"), {"x"}).has_value());
  std::vector<std::string> left;
  // Checks the folder after the failed writes: only the folder and the good file may remain.
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"dir.txt", "f.txt"})) << "no half-written leftovers";
}

// A per-user settings file may be a link into another folder (a dotfiles repository) or have
// its permissions narrowed: writing replaces the content and leaves both alone.
TEST(TextFiles, WritingFollowsLinksAndKeepsThePermissions) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* linkTo;  // nullptr: a plain file
    fs::perms mode;
  } const cases[] = {
      {"plain file", nullptr, fs::perms::owner_read | fs::perms::owner_write},
      {"absolute link", "ABSOLUTE", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
      {"relative link", "../dotfiles/settings.txt", fs::perms::owner_all},
      {"link to a link", "chain.txt", fs::perms::owner_read | fs::perms::owner_write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mb::test::TempDir temp;
    fs::create_directories(temp.path() / "dotfiles");
    fs::create_directories(temp.path() / "user");
    // The file that holds the content: the dotfiles copy when settings.txt is a link, settings.txt
    // itself when it is not.
    const fs::path target = temp.path() / (c.linkTo ? "dotfiles/settings.txt" : "user/settings.txt");
    const fs::path path = temp.path() / "user/settings.txt";
    FrontendFiles::Write(target.string(), {"old"});
    fs::permissions(target, c.mode);
    // A chain: user/settings.txt points to chain.txt, and chain.txt points to
    // ../dotfiles/settings.txt. Both targets are relative to the user folder.
    if (c.linkTo != nullptr && std::string(c.linkTo) == "chain.txt") {
      fs::create_symlink("../dotfiles/settings.txt", temp.path() / "user/chain.txt");
      fs::create_symlink("chain.txt", path);
    } else if (c.linkTo != nullptr) {
      // An absolute link stores the full target path. A relative one is resolved from the user
      // folder.
      fs::create_symlink(std::string(c.linkTo) == "ABSOLUTE" ? target : fs::path(c.linkTo), path);
    }
    ASSERT_FALSE(WriteTextLines(path.string(), {"new"}).has_value());
    // The link stays a link; the write must not replace it with a plain file.
    EXPECT_EQ(fs::is_symlink(path), c.linkTo != nullptr);
    EXPECT_EQ(FrontendFiles::Lines(target.string()), std::vector<std::string>{"new"});
    // The mode stays as set, for example owner_all stays owner_all.
    EXPECT_EQ(fs::status(target).permissions(), c.mode);
    for (const char* folder : {"user", "dotfiles"}) {
      for (const auto& entry : fs::directory_iterator(temp.path() / folder)) {
        // Names with this prefix are the writer's temporary files. None may be left in either
        // folder.
        EXPECT_EQ(entry.path().filename().string().rfind(".mimicbox-", 0), std::string::npos) << "leftover";
      }
    }
  }
}

// A link to a file that does not exist: the write creates the file at the link's target and keeps
// the link.
TEST(TextFiles, ALinkToAFileNotYetThereMakesItThere) {
  mb::test::TempDir temp;
  std::filesystem::create_symlink("elsewhere.txt", temp.path() / "settings.txt");
  ASSERT_FALSE(WriteTextLines(temp.File("settings.txt"), {"x=1"}).has_value());
  EXPECT_TRUE(std::filesystem::is_symlink(temp.path() / "settings.txt"));
  EXPECT_EQ(FrontendFiles::Lines(temp.File("elsewhere.txt")), std::vector<std::string>{"x=1"});
}

// The device lists contain "Headset" twice, at 1 and 2, so a test can see which duplicate a loaded
// name selects.
class GuiSettingsTest : public testing::Test {
 protected:
  GuiSettingsTest() {
    lists.comboBox1.entries.assign(kRealTimeEntries.begin(), kRealTimeEntries.end());
    lists.comboBox2.entries.assign(kHighQualityEntries.begin(), kHighQualityEntries.end());
    lists.comboBox1.selected = kRealTimeStartEntry;
    lists.comboBox2.selected = kHighQualityStartEntry;
    lists.comboBox3 = {{"Default", "Headset", "Headset", "USB Mic"}, 0};
    lists.comboBox4 = {{"Default", "Speakers"}, 0};
  }
  // Writes the default settings file. Per-user settings files, when a test writes or saves them,
  // are read instead.
  void Load(const std::vector<std::string>& lines) {
    FrontendFiles::Write((files.program() / "MB_Settings.txt").string(), lines);
    EXPECT_TRUE(GUISettings_Load(lists, location));
  }

  FrontendFiles files{true};
  SettingsLocation location{files.data()};
  MainLists lists;
};

// A quality value selects the entry whose number it matches, so "10" selects "10 " and "200"
// selects "200 (Fastest but worst)". Spaces around the value are ignored. A device name selects
// the last entry equal to it.
TEST_F(GuiSettingsTest, ValuesSelectTheirEntries) {
  Load({"HQCalcQuality=10", "RTCalcQuality=200", "InputDevice=Headset", "OutputDevice=Speakers"});
  EXPECT_EQ(lists.comboBox2.SelectedText(), "10 ");
  EXPECT_EQ(lists.comboBox1.SelectedText(), "200 (Fastest but worst)");
  EXPECT_EQ(lists.comboBox3.selected, 2) << "the last of two equal entries";
  EXPECT_EQ(lists.comboBox4.selected, 1);
  Load({"HQCalcQuality= 1 ", "RTCalcQuality=1"});
  EXPECT_EQ(lists.comboBox2.SelectedText(), "1     (Best but slowest)");
  EXPECT_EQ(lists.comboBox1.selected, 0);
  Load({"  x HQCalcQuality=25 "});  // the key may stand anywhere in the line
  // The entry for 25 is index 12 of kHighQualityEntries.
  EXPECT_EQ(lists.comboBox2.selected, 12);
}

// A device name is compared exactly: "speakers" differs in case and "Headset " keeps its trailing
// space, so neither selects anything. An HQ value with no entry (11) and an empty RT value also
// change nothing.
TEST_F(GuiSettingsTest, UnknownValuesLeaveTheListsAlone) {
  Load({"InputDevice=Gone", "OutputDevice=speakers", "InputDevice=Headset ", "HQCalcQuality=11", "RTCalcQuality="});
  EXPECT_EQ(lists.comboBox3.selected, 0);
  EXPECT_EQ(lists.comboBox4.selected, 0);
  EXPECT_EQ(lists.comboBox2.selected, kHighQualityStartEntry);
  EXPECT_EQ(lists.comboBox1.selected, kRealTimeStartEntry);
}

// The box starts unticked: only the value "1" ticks it; the last line with the key wins.
TEST_F(GuiSettingsTest, LowLatencyIsTickedOnlyByOne) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool ticked;
  };
  const Case cases[] = {
      {"ticked", {"RTCalcQuality=30", "LowLatency=1"}, true},
      {"spaces around the value", {"LowLatency= 1 "}, true},
      {"unticked", {"LowLatency=0"}, false},
      {"an older file without the key", {"InputDevice=Headset", "RTCalcQuality=30"}, false},
      {"an unknown value", {"LowLatency=yes"}, false},
      {"empty", {"LowLatency="}, false},
      {"the last line wins", {"LowLatency=1", "LowLatency=2"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrontendFiles::Write((files.program() / "MB_Settings.txt").string(), c.lines);
    // Preset to the opposite of the expected value, so each case proves the load set it.
    bool lowLatency = !c.ticked;
    // nullptr skips the output this test does not read.
    EXPECT_TRUE(GUISettings_Load(lists, location, nullptr, &lowLatency));
    EXPECT_EQ(lowLatency, c.ticked);
  }
}

TEST_F(GuiSettingsTest, LowLatencyIsSavedAndLoadedBack) {
  FakeDialogs dialogs;
  for (const bool ticked : {true, false}) {
    ASSERT_TRUE(GUISettings_Save(lists, location, dialogs, {}, ticked));
    // Line index 4, after the device and quality lines, holds LowLatency.
    EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt"))[4],
              ticked ? "LowLatency=1" : "LowLatency=0");
    bool loaded = !ticked;
    ASSERT_TRUE(GUISettings_Load(lists, location, nullptr, &loaded));
    EXPECT_EQ(loaded, ticked);
  }
}

// Neither the default nor a per-user file exists. The load returns false without a box and leaves
// the lists as they were.
TEST_F(GuiSettingsTest, MissingFilesFailSilently) {
  std::filesystem::remove(files.program() / "MB_Settings.txt");
  EXPECT_FALSE(GUISettings_Load(lists, location));
  EXPECT_EQ(lists.comboBox2.selected, kHighQualityStartEntry);
}

// The live options: a key missing (a file from before them) or a value out of its range keeps
// what was there; the monitor is on exactly when a device is named.
TEST_F(GuiSettingsTest, LiveOptionsLoadWithinTheirRanges) {
  // The values each case starts from; refused or missing keys leave them showing. The volume runs
  // from 0 to 200 and the threshold from -90 to 0.
  const LiveOptions kept{true, 70, true, -30};
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string monitorDevice;
    LiveOptions options;
  };
  const Case cases[] = {
      {"a file from before them", {"LowLatency=1"}, "Speakers", {true, 70, true, -30}},
      {"all four",
       {"MonitorDevice=Headphones", "MonitorVolume= 150 ", "NoiseGate=1", "GateThreshold=-60"},
       "Headphones",
       {true, 150, true, -60}},
      {"no monitor, gate off", {"MonitorDevice=", "NoiseGate=0"}, "", {false, 70, false, -30}},
      {"the ends of the ranges",
       {"MonitorVolume=0", "GateThreshold=-90"},
       "Speakers",
       {true, 0, true, -90}},
      {"the other ends",
       {"MonitorVolume=200", "GateThreshold=0"},
       "Speakers",
       {true, 200, true, 0}},
      {"out of range: refused",
       {"MonitorVolume=201", "GateThreshold=-91", "GateThreshold=1"},
       "Speakers",
       kept},
      {"not whole numbers: refused",
       {"MonitorVolume=-1", "MonitorVolume=50%", "GateThreshold=-45.5", "GateThreshold="},
       "Speakers",
       kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written as the per-user file, which the load reads over the defaults.
    FrontendFiles::Write(files.User("Harlow_MB_Settings.txt"), c.lines);
    // Starts with "Speakers" and kept, so a file with no MonitorDevice key leaves the monitor on
    // with "Speakers".
    StoredLiveOptions live{"Speakers", kept};
    ASSERT_TRUE(GUISettings_Load(lists, location, nullptr, nullptr, &live));
    EXPECT_EQ(live.monitorDevice, c.monitorDevice);
    EXPECT_EQ(live.options, c.options);
  }
}

TEST_F(GuiSettingsTest, LiveOptionsAreSavedAfterTheOtherLinesAndLoadedBack) {
  FakeDialogs dialogs;
  const StoredLiveOptions saved{"USB Headset", {true, 80, true, -50}};
  ASSERT_TRUE(GUISettings_Save(lists, location, dialogs, {}, true, saved));
  const std::vector<std::string> lines = FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt"));
  // Nine lines: the five checked below come after the device and quality lines.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
            (std::vector<std::string>{"LowLatency=1", "MonitorDevice=USB Headset",
                                      "MonitorVolume=80", "NoiseGate=1", "GateThreshold=-50"}));
  StoredLiveOptions loaded;
  ASSERT_TRUE(GUISettings_Load(lists, location, nullptr, nullptr, &loaded));
  EXPECT_EQ(loaded.monitorDevice, saved.monitorDevice);
  EXPECT_EQ(loaded.options, saved.options);
  // A monitor turned off names no device.
  ASSERT_TRUE(GUISettings_Save(lists, location, dialogs, {}, false,
                               {"USB Headset", {false, 80, false, -50}}));
  // With the monitor off, the device name is not written, even though the options name one.
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt"))[5], "MonitorDevice=");
}

// Saves the selected texts: index 3 is "USB Mic" and RT index 0 is "1". Called without live
// options, the save writes volume 100, gate off and threshold -45. With a folder in the file's
// place, the save returns false and shows one warning.
TEST_F(GuiSettingsTest, SaveWritesNineLinesOrWarns) {
  lists.comboBox3.selected = 3;
  lists.comboBox1.selected = 0;
  FakeDialogs dialogs;
  ASSERT_TRUE(GUISettings_Save(lists, location, dialogs));
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt")),
            (std::vector<std::string>{"InputDevice=USB Mic", "OutputDevice=Default",
                                      "HQCalcQuality=10", "RTCalcQuality=1", "LowLatency=0",
                                      "MonitorDevice=", "MonitorVolume=100", "NoiseGate=0",
                                      "GateThreshold=-45"}));
  std::filesystem::remove(files.User("Harlow_MB_Settings.txt"));
  std::filesystem::create_directory(files.User("Harlow_MB_Settings.txt"));
  EXPECT_FALSE(GUISettings_Save(lists, location, dialogs));
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].caption, "Saving GUI settings failed");
  EXPECT_EQ(dialogs.Boxes()[0].text.rfind("Error saving GUI settings: ", 0), 0u);
}

// The first run starts from the defaults, changes the settings and closes. Close writes the user
// files. Profile 1 is saved at the switch to 3 and profile 3 by the time of Close. Profile 2 is
// never saved.
TEST(SettingsRuns, FirstRunReadsDefaultsThenLaterRunsReadTheUserFiles) {
  FrontendFiles files(true);
  FakeEngine engine;
  FakeDialogs dialogs;
  const DeviceLister devices = [](bool) { return std::vector<std::string>{"Default", "Headset"}; };
  {
    MainController first(engine, dialogs, files.Location());
    first.StartUp(devices);
    EXPECT_EQ(first.equaliser().trackBars()[0], 6);
    first.SelectedIndexChanged(ListId::comboBox3, 1);
    first.SelectedIndexChanged(ListId::comboBox2, 0);
    first.equaliser().radioButton_CheckedChanged(3, true);
    first.equaliser().checkBox1_CheckedChanged(false);
    first.equaliser().trackBar_Scroll(5, 2);
    first.Close();
  }
  EXPECT_TRUE(dialogs.Boxes().empty());
  for (const char* name : {"Harlow_MB_Settings.txt", "Harlow_EQSettings.txt", "Harlow_EQProfile1.txt", "Harlow_EQProfile3.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(files.User(name))) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(files.User("Harlow_EQProfile2.txt")));
  EXPECT_FALSE(std::filesystem::exists(files.program() / "Harlow_MB_Settings.txt")) << "defaults are never written";

  MainController second(engine, dialogs, files.Location());
  second.StartUp(devices);
  EXPECT_EQ(second.view().lists.comboBox3.selected, 1);
  // The input device in use follows the restored selection index.
  EXPECT_EQ(second.state().DeviceInUsedIndex, 1);
  EXPECT_EQ(second.view().lists.comboBox2.selected, 0);
  EXPECT_EQ(second.equaliser().checkedProfile(), 3);
  // Profile 3's values, with slider 5 at the 2 set in the first run.
  EXPECT_EQ(second.equaliser().trackBars(), (std::array<int32_t, 8>{7, 7, 6, 6, 2, 6, 7, 7}));
  EXPECT_TRUE(dialogs.Boxes().empty());
}

// With no files at all, the start shows the two equaliser warnings in order. The lists keep their
// start entries, and the input device list stays unselected at -1.
TEST(SettingsRuns, WithoutAnyFilesTheStartWarnsAndKeepsTheDefaults) {
  FrontendFiles files(false);
  FakeEngine engine;
  FakeDialogs dialogs;
  MainController controller(engine, dialogs, files.Location());
  controller.StartUp(NoDevices);
  EXPECT_EQ(dialogs.Captions(), (std::vector<std::string>{"Loading EQ settings failed", "Loading EQ profile failed"}));
  EXPECT_EQ(controller.equaliser().checkedProfile(), 1);
  EXPECT_EQ(controller.view().lists.comboBox2.SelectedText(), "10 ");
  EXPECT_EQ(controller.view().lists.comboBox1.SelectedText(), "30 ");
  EXPECT_EQ(controller.view().lists.comboBox3.selected, -1);
}

}  // namespace
}  // namespace quill
