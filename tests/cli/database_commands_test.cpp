// mimicbox build-db / translate / info, run as the real program on files made by sox.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cli/cli_fixture.h"

namespace {

using mb::test::ToolRun;

// The tests below rely on CliTest for File, Db, Tool, Shell and Speech; this fixture adds only the
// translate command line.
class Mimicbox : public mb::test::CliTest {
 protected:
  // The output is always out.wav in the test folder, so each translation overwrites the last one.
  // extra goes last, after a space, so an empty extra leaves only a trailing space.
  std::string Translate(const std::string& in, const std::string& extra = "") {
    return "translate " + in + " " + File("out.wav") + " --db " + Db() + " " + extra;
  }
};

// The sentence the tests translate, as sox makes it, in several containers and formats.
TEST_F(Mimicbox, TranslatesWavFlacAndResampledStereo) {
  struct Case {
    const char* name;
    const char* format;
    // This is the input length at 44100 Hz. Two seconds give 88200 samples in every case,
    // including the 48 kHz stereo file, because the output is checked at 44100 Hz.
    int32_t samplesAt44100;
  } cases[] = {
      {"speech.wav", "-r 44100 -b 16 -c 1", 88200},
      {"speech.flac", "-r 44100 -b 16 -c 1", 88200},
      {"speech48k.wav", "-r 48000 -b 24 -c 2", 88200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes the same two-second mix of two sweeping sines at its own rate, bit depth
    // and channel count; -D turns off sox's dither.
    Shell(std::string("sox -D -n ") + c.format + " " + File(c.name) +
          " synth 2 sine 180-260 sine 400-900 remix - vol 0.4");
    const ToolRun run = Tool(Translate(File(c.name), "--quality 3 --eq 6,6,7,5,6,6,6,11"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("translating: 100%"), std::string::npos) << run.err;
    const auto bytes = mb::test::ReadBytes(File("out.wav"));
    ASSERT_GE(bytes.size(), 44u);
    // Only whole 2048-sample records come out, as 16-bit mono after the 44-byte header: 88200 /
    // 2048 truncates to 43, and 43 × 2048 × 2 gives 176128 bytes.
    EXPECT_EQ(bytes.size() - 44, 2u * (c.samplesAt44100 / 2048) * 2048);
    // In the canonical WAV header, byte 22 is the channel count, bytes 24 to 26 are the low three
    // bytes of the little-endian rate (44100 needs only three), and byte 34 is the bits per
    // sample.
    EXPECT_EQ(bytes[22], 1);                                            // mono
    EXPECT_EQ(bytes[24] | bytes[25] << 8 | bytes[26] << 16, 44100);     // rate
    EXPECT_EQ(bytes[34], 16);                                           // bits
  }
}

TEST_F(Mimicbox, BadInputFailsWithOneClearLine) {
  mb::test::WriteBytes(File("notes.txt"), {'h', 'e', 'l', 'l', 'o', '\n'});
  // 0.02 s at 44100 Hz is 882 samples, so once its arguments pass, this file is refused as shorter
  // than 2048 samples.
  Shell("sox -D -n -r 44100 -b 16 -c 1 " + File("tiny.wav") + " synth 0.02 sine 300");
  struct Case {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {Translate(File("missing.wav")), 1, "cannot read"},
      {Translate(File("notes.txt")), 1, "cannot read"},
      {Translate(File("tiny.wav")), 1, "shorter than 2048 samples"},
      {Translate(File("tiny.wav"), "--quality 0"), 2, "--quality"},
      {Translate(File("tiny.wav"), "--quality fast"), 2, "--quality"},
      {Translate(File("tiny.wav"), "--eq 1,2,3"), 2, "eight"},
      {Translate(File("tiny.wav"), "--eq 1,2,3,4,5,6,7,12"), 2, "1 ... 11"},
      {Translate(File("tiny.wav"), "--gains 1,1,1,1,1,1,1,10"), 2, "0.01 ... 9.99"},
      {Translate(File("tiny.wav"), "--eq 6,6,6,6,6,6,6,6 --gains 1,1,1,1,1,1,1,1"), 2, "together"},
      {Translate(File("tiny.wav"), "--loud"), 2, "unknown option --loud"},
      {"translate " + File("tiny.wav"), 2, "needs IN and OUT"},
      {"translate " + File("speech.wav") + " " + File("out.wav") + " --db " + File("nodb/x") +
           " --voice " + File("nothing.wav"),
       1, "no database"},
      {"build-db --voice " + File("nothing.wav") + " --db " + File("db2/x"), 1, "cannot read"},
      {"build-db extra", 2, "unexpected argument"},
      // Names the engine cannot be handed exactly are refused before any work.
      {"translate " + File("speech.wav") + " " + File("caf\xE9.wav") + " --db " + File("db/voice.mbtv"), 1,
       "cannot hand the name '" + File("caf\xE9.wav") + "' to the engine: it is not valid UTF-8"},
      {"build-db --voice " + File("voice.wav") + " --db " + File(std::string(1030, 'd')), 1,
       "longer than 1023 UTF-16 code units"},
      {"info --db " + File("nodb/x"), 1, ""},
  };
  // speech.wav is made only after the case strings are built, since those strings just name it; it
  // must exist before the runs that read it.
  Shell("sox -D -n -r 44100 -b 16 -c 1 " + File("speech.wav") + " synth 1 sine 300");
  for (const Case& c : cases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    // An empty says, as in the info case on a missing database, matches any stderr, so that case
    // checks only the status.
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
    if (c.status != 0 && !run.err.empty()) {
      // A failure's message must be a single line, so its first newline must be its last
      // character.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
  }
}

TEST_F(Mimicbox, HelpAndInfo) {
  for (const char* command : {"build-db", "translate", "info"}) {
    const ToolRun run = Tool(std::string(command) + " --help");
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_EQ(run.out.rfind(std::string("usage: mimicbox ") + command, 0), 0u) << run.out;
  }
  const ToolRun info = Tool("info --db " + File("db/voice.mbtv"));
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("present:  yes"), std::string::npos) << info.out;
  // 6 s of voice: 264600 samples; 8 slices of 33075 samples, (33075 − 512) / 96 + 1 records each.
  EXPECT_NE(info.out.find("samples:  264600"), std::string::npos) << info.out;
  // Per slice, (33075 − 512) / 96 is 32563 / 96, which truncates to 339; adding 1 gives 340, and 8
  // × 340 = 2720.
  EXPECT_NE(info.out.find("records:  2720"), std::string::npos) << info.out;
}

TEST_F(Mimicbox, DefaultDatabaseLivesInTheUsersDataFolder) {
  const std::string data = File("data");
  const std::string environment = "XDG_DATA_HOME=" + data;
  // With no --db, the database goes to its default place under XDG_DATA_HOME, and build-db prints
  // that path on stdout.
  const ToolRun built = Tool("build-db --voice " + File("voice.wav"), environment);
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.out, data + "/Mimicbox/Harlow_v2.1.mbtv\n");
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(std::ifstream(data + "/Mimicbox/Harlow_v2.1.mbtv." + std::to_string(k)).good());
  EXPECT_EQ(Tool("info", environment).status, 0);
  // An empty XDG_DATA_HOME sends the default to HOME/.local/share; only the path in the output is
  // checked here.
  const ToolRun home = Tool("info", "XDG_DATA_HOME= HOME=" + File("home"));
  EXPECT_NE(home.out.find(File("home") + "/.local/share/Mimicbox/Harlow_v2.1.mbtv"), std::string::npos)
      << home.out;
}

// A new user's first command, with the program installed: the program copied into a prefix's
// bin/ beside share/mimicbox/, run from an empty folder with an empty home. The default target
// voice is taken from the current folder, else from the installed data folder.
TEST_F(Mimicbox, ANewUserFindsTheInstalledTargetVoice) {
  namespace fs = std::filesystem;
  const fs::path prefix = File("prefix");
  const fs::path data = prefix / "share/mimicbox";
  fs::create_directories(prefix / "bin");
  fs::create_directories(data);
  // The copy in prefix/bin is the one run below, so the installed data folder is the
  // share/mimicbox beside its bin.
  fs::copy_file(MIMICBOX_PATH, prefix / "bin/mimicbox");
  Speech("in.wav", "1");
  enum Voice { kNowhere, kInstalled, kHereToo };
  struct Case {
    Voice voice;
    int status;
    std::string says;
  };
  const fs::path here = File("here");
  // When only the installed copy exists, the message names the voice by its full path; when the
  // current folder also holds one, it uses the bare name, so the current folder wins.
  const Case cases[] = {
      {kInstalled, 0, "the target voice " + (data / "VoiceToImitate.wav").string() + " is only 6"},
      {kHereToo, 0, "the target voice VoiceToImitate.wav is only 6"},
      {kNowhere, 1,
       "no target voice VoiceToImitate.wav (looked in " + here.string() + ", " + data.string() + ") to build it from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // The here and home folders are made fresh for each case, so no out.wav or database left by an
    // earlier case can be found.
    for (const fs::path& folder : {here, fs::path(File("home"))}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    fs::remove(data / "VoiceToImitate.wav");
    if (c.voice != kNowhere) fs::copy_file(File("voice.wav"), data / "VoiceToImitate.wav");
    if (c.voice == kHereToo) fs::copy_file(File("voice.wav"), here / "VoiceToImitate.wav");
    // cd makes here the current folder for out.wav and the voice lookup, and unsetting
    // XDG_DATA_HOME sends the database to HOME/.local/share.
    const ToolRun run = mb::test::RunTool("cd " + here.string() + " && env -u XDG_DATA_HOME HOME=" + File("home") + " " +
                                              (prefix / "bin/mimicbox").string() + " translate " + File("in.wav") +
                                              " out.wav",
                                          *dir_);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(fs::exists(here / "out.wav"), c.status == 0);
    EXPECT_EQ(fs::exists(File("home") + "/.local/share/Mimicbox/Harlow_v2.1.mbtv.3"), c.status == 0);
  }
}

}  // namespace
