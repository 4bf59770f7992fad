// Settings files that are binary garbage, 10 MB long or have 1 MB lines: loading still follows
// the failure rules — the GUI settings silently take what matches, the last profile and the
// profiles warn about what does not parse and keep what came before — and it completes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "frontend/core/choice_list.h"
#include "frontend/core/equaliser.h"
#include "frontend/core/gui_settings.h"
#include "frontend/core/quality.h"
#include "frontend/core/settings_location.h"
#include "tests/frontend/fakes.h"
#include "tests/support/test_support.h"

namespace quill {
namespace {

// One mebibyte, 1,048,576 bytes: the unit of the 1 MB lines and of the 10 MB file.
constexpr size_t kMegabyte = 1 << 20;

// Seeded Mersenne Twister, so each case gets the same bytes on every run; each char keeps the low
// 8 bits of a 32-bit draw, and NUL bytes can occur.
std::string Garbage(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  bytes[0] = 'G';  // never a byte-order mark
  return bytes;
}

// About 10 MB of harmless lines.
std::string TenMegabytesOfLines() {
  // Appends 46-byte lines until the text reaches 10 × 1,048,576 = 10,485,760 bytes: 227,952 lines,
  // 10,485,792 bytes in all.
  std::string text;
  while (text.size() < 10 * kMegabyte) text += "just a comment line that names no key at all\r\n";
  return text;
}

// Each test gets a fresh temporary directory; the fake dialogs record every message box the
// loaders show, so a test can count the warnings.
class SettingsFaults : public testing::Test {
 protected:
  // Passes the content as a byte vector so embedded NULs from Garbage reach the file unchanged.
  void Write(const std::string& name, const std::string& content) {
    const std::string path = location_.PerUser(name);
    mb::test::WriteBytes(path, std::vector<uint8_t>(content.begin(), content.end()));
  }

  // The start-up selections; each device list has two entries so that a stored name such as "USB
  // Mic" can move the selection to index 1.
  MainLists DefaultLists() {
    MainLists lists;
    lists.comboBox1 = {{kRealTimeEntries.begin(), kRealTimeEntries.end()}, kRealTimeStartEntry};
    lists.comboBox2 = {{kHighQualityEntries.begin(), kHighQualityEntries.end()}, kHighQualityStartEntry};
    lists.comboBox3 = {{"default", "USB Mic"}, 0};
    lists.comboBox4 = {{"default", "Speakers"}, 0};
    return lists;
  }

  // The selections GUI settings file `content` leaves, from the start-up defaults.
  MainLists LoadGui(const std::string& content) {
    Write(kGuiSettingsFile, content);
    MainLists lists = DefaultLists();
    // The GUI load is expected to report success even on garbage; only the selections show what it
    // took.
    EXPECT_TRUE(GUISettings_Load(lists, location_));
    return lists;
  }

  mb::test::TempDir dir_;
  // Built from dir_, which is declared above it and so is constructed first; reordering these
  // members would read an unbuilt directory.
  SettingsLocation location_{dir_.path().string()};
  test::FakeEngine engine_;
  test::FakeDialogs dialogs_;
};

TEST_F(SettingsFaults, GuiSettingsTakeOnlyWhatMatches) {
  struct Case {
    const char* what;
    std::string content;
    int hq, rt, in;
  };
  // Expected HQ, RT and input indexes per case; a key whose value is a megabyte of digits leaves
  // that selection at its start entry.
  const Case cases[] = {
      {"binary garbage", Garbage(64 * 1024, 1), kHighQualityStartEntry, kRealTimeStartEntry, 0},
      {"10 MB, keys last", TenMegabytesOfLines() + "HQCalcQuality=1\r\nInputDevice=USB Mic\r\n", 0,
       kRealTimeStartEntry, 1},
      {"1 MB lines around keys",
       std::string(kMegabyte, 'x') + "RTCalcQuality=200\r\n" + std::string(kMegabyte, ' ') + "\r\nHQCalcQuality=" +
           std::string(kMegabyte, '7') + "\r\n",
       kHighQualityStartEntry, 23, 0},
      {"garbage around a key", Garbage(4096, 2) + "\nHQCalcQuality=25\n" + Garbage(4096, 3), 12,
       kRealTimeStartEntry, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MainLists lists = LoadGui(c.content);
    EXPECT_EQ(lists.comboBox2.selected, c.hq);
    EXPECT_EQ(lists.comboBox1.selected, c.rt);
    EXPECT_EQ(lists.comboBox3.selected, c.in);
  }
  // dialogs_ is never cleared in this test, so this covers all four loads together.
  EXPECT_TRUE(dialogs_.Boxes().empty()) << "GUI settings load silently";
}

TEST_F(SettingsFaults, TheLastProfileFallsBackWithAShortWarning) {
  struct Case {
    const char* what;
    std::string content;
    int32_t profile;
    bool warns;
  };
  // The profile starts at 1 in each case; an expected 1 together with a warning means the bad
  // value was refused and the earlier one kept.
  const Case cases[] = {
      {"binary garbage", Garbage(64 * 1024, 4) + "\neq_profile_last=x\n", 1, true},
      {"10 MB, number last", TenMegabytesOfLines() + "eq_profile_last=3\r\n", 3, false},
      {"1 MB number", "eq_profile_last=" + std::string(kMegabyte, '9') + "\r\n", 1, true},
      {"1 MB of blanks before the key", std::string(kMegabyte, ' ') + "eq_profile_last=2\r\n", 2, false},
      {"1 MB line of blanks", std::string(kMegabyte, ' ') + "x\r\n", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("EQSettings.txt", c.content);
    // Cleared so the box count below sees only this case's warning.
    dialogs_.Clear();
    // A new Equaliser per case, so nothing from an earlier load carries over.
    Equaliser equaliser(engine_, dialogs_, location_);
    int32_t profile = 1;
    EXPECT_EQ(equaliser.EQSettings_Load(profile), !c.warns);
    EXPECT_EQ(profile, c.profile);
    const auto boxes = dialogs_.Boxes();
    ASSERT_EQ(boxes.size(), c.warns ? 1u : 0u);
    for (const MessageBoxText& box : boxes) EXPECT_EQ(box.caption, "Loading EQ settings failed");
  }
}

TEST_F(SettingsFaults, AProfileKeepsTheSlidersSetBeforeWhatDoesNotParse) {
  struct Case {
    const char* what;
    std::string content;
    std::array<int32_t, 8> sliders;
    bool warns;
  };
  // The sliders a fresh Equaliser is expected to hold before any profile is read.
  const std::array<int32_t, 8> start = {6, 6, 6, 6, 6, 6, 6, 6};
  // In the third case, eq_value_2=9 is applied, the huge eq_value_3 fails and eq_value_4=2 is
  // never applied, so loading stops at the first bad line.
  const Case cases[] = {
      {"binary garbage", Garbage(64 * 1024, 5), start, false},
      {"10 MB, values last", TenMegabytesOfLines() + "eq_value_0=1\r\neq_value_7=11\r\n",
       {1, 6, 6, 6, 6, 6, 6, 11}, false},
      {"1 MB value after a good line", "eq_value_2=9\r\neq_value_3=" + std::string(kMegabyte, '5') + "\r\neq_value_4=2\r\n",
       {6, 6, 9, 6, 6, 6, 6, 6}, true},
      {"1 MB line of blanks", "eq_value_1=3\r\n" + std::string(kMegabyte, '\t') + "z\r\n", {6, 3, 6, 6, 6, 6, 6, 6},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("EQProfile2.txt", c.content);
    dialogs_.Clear();
    Equaliser equaliser(engine_, dialogs_, location_);
    EXPECT_EQ(equaliser.EQ_Load(2), !c.warns);
    EXPECT_EQ(equaliser.trackBars(), c.sliders);
    const auto boxes = dialogs_.Boxes();
    ASSERT_EQ(boxes.size(), c.warns ? 1u : 0u);
    for (const MessageBoxText& box : boxes) EXPECT_EQ(box.caption, "Loading EQ profile failed");
  }
}

// A warning is read by a person in a message box: it names the bad value or line, but a
// megabyte of it makes a box no one can read and the toolkit takes long to lay out.
TEST_F(SettingsFaults, WarningsQuoteOnlyAShortPieceOfAHugeLine) {
  // Longest box text accepted for a warning about a megabyte-long line.
  constexpr size_t kLongestBoxText = 300;
  const std::string hugeNumber(kMegabyte, '9');
  const std::string hugeBlank = std::string(kMegabyte, ' ') + "x";
  // Two bad settings lines and two bad profile lines, with dialogs_ never cleared: the four boxes
  // checked below.
  for (const std::string& line : {"eq_profile_last=" + hugeNumber, hugeBlank}) {
    Write("EQSettings.txt", line + "\r\n");
    int32_t profile = 1;
    // A temporary Equaliser; the result is ignored, since only the warning's length is checked
    // here.
    Equaliser(engine_, dialogs_, location_).EQSettings_Load(profile);
  }
  for (const std::string& line : {"eq_value_3=" + hugeNumber, hugeBlank}) {
    Write("EQProfile1.txt", line + "\r\n");
    Equaliser(engine_, dialogs_, location_).EQ_Load(1);
  }
  const auto boxes = dialogs_.Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  for (const MessageBoxText& box : boxes) EXPECT_LE(box.text.size(), kLongestBoxText) << box.caption;
}

}  // namespace
}  // namespace quill
