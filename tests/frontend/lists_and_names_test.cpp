// Quality numbers, device-list entries, per-user paths, link scrambling, save names, tool-tip
// lines and where the single instance's lock is.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "frontend/core/crypt_string.h"
#include "frontend/core/device_names.h"
#include "frontend/core/file_path.h"
#include "frontend/core/quality.h"
#include "frontend/core/save_path.h"
#include "frontend/core/single_instance.h"
#include "frontend/core/text.h"
#include "tests/support/test_support.h"

namespace quill {
namespace {

// Each quality list is read back entry by entry through QualityNumber and compared in order with
// the numbers expected. The entry each list starts on is checked by its text, trailing space
// included: "10 " for high quality and "30 " for real time.
TEST(QualityNumber, EveryEntryGivesItsNumber) {
  const std::vector<int32_t> highQuality = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25};
  const std::vector<int32_t> realTime = {1,  2,  3,  4,  5,  6,  7,  8,   9,   10,  15,  20,
                                         25, 30, 35, 40, 45, 50, 75, 100, 125, 150, 175, 200};
  std::vector<int32_t> read;
  for (auto entry : kHighQualityEntries) read.push_back(QualityNumber(entry));
  EXPECT_EQ(read, highQuality);
  read.clear();
  for (auto entry : kRealTimeEntries) read.push_back(QualityNumber(entry));
  EXPECT_EQ(read, realTime);
  EXPECT_EQ(kHighQualityEntries[kHighQualityStartEntry], "10 ");
  EXPECT_EQ(kRealTimeEntries[kRealTimeStartEntry], "30 ");
}

// Only the first three characters count. " 12345" is read as " 12" and gives 12. "1a " has a
// letter inside those three, so it gives zero rather than 1. Empty, too-short non-numeric and
// all-space entries also give zero.
TEST(QualityNumber, IsZeroWhenTheFirstThreeCharactersAreNoNumber) {
  for (const char* entry : {"", "ab", "1a ", "   "}) EXPECT_EQ(QualityNumber(entry), 0) << entry;
  EXPECT_EQ(QualityNumber("7"), 7);
  EXPECT_EQ(QualityNumber(" 12345"), 12);
}

// The cases fix the rule. A name is cut before its '(' only when that parenthesis is at character
// position 6 or later, counting from 1. The cut also drops the spaces around what is kept. A name
// without '(', or starting with it, stays whole.
TEST(DeviceNames, ShortenOnlyALateParenthesis) {
  struct Case {
    const char* name;
    const char* entry;
  } const cases[] = {
      {"Microphone (USB Audio Device)", "Microphone"},  // ten-letter word, '(' at 11
      {"Mic (USB)", "Mic (USB)"},                       // '(' at 4: whole name
      {"Mic12 (USB)", "Mic12"},                         // '(' at 6: the first shortened position
      {"Mic1 (USB)", "Mic1 (USB)"},                     // '(' at 5: whole name
      {"Headset", "Headset"},
      {"Line In(2)", "Line In"},
      {"  Speaker   (Realtek)", "Speaker"},
      {"(default)", "(default)"},
      {"Mikrofön (X)", "Mikrofön"},  // positions count characters, not bytes
      {"Müöa (X)", "Müöa (X)"},      // '(' at character 5 (byte 7)
      {"", ""},
  };
  // A failing case prints the device name it was given.
  for (const auto& c : cases) EXPECT_EQ(ShortenDeviceName(c.name), c.entry) << c.name;
}

// The lister is asked once for each number below the count. Equal shortened names are not merged
// and an empty name still takes its place, so entry i is always device number i. A count of zero
// gives an empty list.
TEST(DeviceNames, OneEntryPerDeviceNumberEvenForEqualOrEmptyNames) {
  const std::vector<std::string> names = {"Microphone (Front)", "Microphone (Rear)", ""};
  EXPECT_EQ(DeviceListEntries(3, [&](int32_t i) { return names[i]; }),
            (std::vector<std::string>{"Microphone", "Microphone", ""}));
  EXPECT_TRUE(DeviceListEntries(0, [](int32_t) { return std::string("x"); }).empty());
}

// The Mimicbox subfolder is created inside the data folder, along with any missing parents, as the
// third call shows. A trailing slash on the folder does not double the separator.
TEST(GetFilePath, PrefersTheOwnFolderInTheDataFolder) {
  mb::test::TempDir temp;
  const std::string data = temp.path().string();
  EXPECT_EQ(GetFilePath("Harlow_v2.1.mbtv", data), data + "/Mimicbox/Harlow_v2.1.mbtv");
  EXPECT_TRUE(std::filesystem::is_directory(data + "/Mimicbox"));
  EXPECT_EQ(GetFilePath("a.txt", data + "/"), data + "/Mimicbox/a.txt");
  EXPECT_EQ(GetFilePath("a.txt", data + "/not/yet/there"), data + "/not/yet/there/Mimicbox/a.txt");
}

// A plain file where the data folder should be makes the subfolder impossible, so the name is
// joined to that path itself. With no data folder, or an empty one, the result is relative to the
// current directory.
TEST(GetFilePath, FallsBackToTheDataFolderThenTheCurrentDirectory) {
  mb::test::TempDir temp;
  const std::string blocker = temp.File("plain-file");
  mb::test::WriteBytes(blocker, {1});
  EXPECT_EQ(GetFilePath("x.txt", blocker), blocker + "/x.txt") << "Mimicbox/ cannot be made inside a file";
  EXPECT_EQ(GetFilePath("Harlow_v2.1.mbtv", std::nullopt), "./Harlow_v2.1.mbtv");
  EXPECT_EQ(GetFilePath("Harlow_v2.1.mbtv", std::string()), "./Harlow_v2.1.mbtv");
}

// An empty XDG_DATA_HOME counts as absent, so the folder falls back to HOME's .local/share.
// Without HOME there is no folder at all. The earlier values are written back at the end.
TEST(GetFilePath, TheDataFolderComesFromTheEnvironment) {
  const std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("XDG_DATA_HOME", "/xdg", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(UserDataFolder(), "/xdg");
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(UserDataFolder(), "/home/u/.local/share");
  unsetenv("HOME");
  EXPECT_EQ(UserDataFolder(), std::nullopt);
  setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  setenv("HOME", savedHome.c_str(), 1);
}

// The plain text mixes ASCII, a two-byte letter, a euro sign and a surrogate pair, so every kind
// of UTF-16 unit is covered. No unit may come out unchanged, and scrambling twice must give back
// the input.
TEST(CryptString, ScramblesEveryUnitAndIsItsOwnInverse) {
  const std::u16string plain = u"file:///usr/share/doc/Mimicbox/guide/index.html?q=ä€😀";
  const std::u16string scrambled = CryptString(plain);
  ASSERT_EQ(scrambled.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_NE(scrambled[i], plain[i]) << i;
  EXPECT_EQ(CryptString(scrambled), plain);
  EXPECT_LT(kCryptKey, 128);
  // ScrambleLiteral runs at compile time here, because of constexpr, and CryptString recovers the
  // literal at run time.
  constexpr auto stored = ScrambleLiteral(u"guide/index.html");
  EXPECT_EQ(CryptString(std::u16string_view(stored.data(), stored.size())), u"guide/index.html");
}

// Width counts characters, not bytes. "exactly ten" fits a width of 11, so a line may reach the
// width exactly. A word longer than the width stays whole on a line of its own.
TEST(WrapLines, BreaksAtSpacesWithinTheWidth) {
  struct Case {
    const char* text;
    size_t width;
    const char* wrapped;
  } const cases[] = {
      {"", 10, ""},
      {"short one", 10, "short one"},
      {"exactly ten", 11, "exactly ten"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"a verylongwordindeed b", 5, "a\nverylongwordindeed\nb"},
      {"größe über alles", 10, "größe über\nalles"},  // characters, not bytes
  };
  for (const Case& c : cases) EXPECT_EQ(WrapLines(c.text, c.width), c.wrapped) << c.text;
}

// With a runtime folder, the file names carry no user number. An empty or null runtime folder
// sends them to the temporary folder with the user id in the name. A null temporary folder means
// /tmp.
TEST(SingleInstance, LockAndSocketAreInTheRuntimeFolderOrPerUserInTheTemporaryOne) {
  struct Case {
    const char* runtime;
    const char* temporary;
    const char* lock;
    const char* socket;
  } const cases[] = {
      {"/run/user/1000", "/var/tmp", "/run/user/1000/mimicbox-window.lock", "/run/user/1000/mimicbox-window.socket"},
      {"", "/var/tmp", "/var/tmp/mimicbox-window-1000.lock", "/var/tmp/mimicbox-window-1000.socket"},
      {nullptr, nullptr, "/tmp/mimicbox-window-1000.lock", "/tmp/mimicbox-window-1000.socket"},
  };
  for (const Case& c : cases) {
    const InstancePaths paths = WindowInstancePaths(c.runtime, c.temporary, 1000);
    EXPECT_EQ(paths.lock, c.lock);
    EXPECT_EQ(paths.socket, c.socket);
  }
}

// ".wav" is added only when the last path component has no extension. Any extension is kept,
// whatever its case, and "take.2" counts as one. A dot in a parent folder such as "u.v" does not
// count.
TEST(SavePath, GetsWavOnlyWithoutAnExtension) {
  struct Case {
    const char* typed;
    const char* saved;
  } const cases[] = {
      {"/home/u/result", "/home/u/result.wav"},
      {"/home/u/result.wav", "/home/u/result.wav"},
      {"/home/u/result.WAV", "/home/u/result.WAV"},
      {"/home/u/take.2", "/home/u/take.2"},
      {"/home/u.v/result", "/home/u.v/result.wav"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithWavExtension(c.typed), c.saved) << c.typed;
}

}  // namespace
}  // namespace quill
