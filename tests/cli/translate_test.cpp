// mimicbox translate and the habits of the whole tool, as sox, ffmpeg and arecord have taught
// them: options, output types, pipes, batches, safe writing, readouts. The real program on files
// made by sox.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "client/mb_program.h"
#include "tests/cli/cli_fixture.h"

namespace {

using mb::test::ToolRun;

class Translate : public mb::test::CliTest {
 protected:
  static void SetUpTestSuite() {
    CliTest::SetUpTestSuite();
    Speech("in.wav", "3");
    // Quality 1 examines every record: the same input gives the same result every time (larger
    // numbers step through the database at random).
    const ToolRun reference = Tool("translate " + File("in.wav") + " " + File("ref.wav") + " -q 1 -d " + Db());
    ASSERT_EQ(reference.status, 0) << reference.err;
  }

  static std::string Db() { return CliTest::Db(); }
  static std::string Hidden(const std::string& folder) {
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().rfind(".mimicbox-", 0) == 0) found += entry.path().string() + " ";
    return found;
  }
};

std::string Head(const std::string& path, size_t n) {
  const auto bytes = mb::test::ReadBytes(path);
  return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size())));
}

// Arguments → exit status, words on stderr and stdout, and the file written (by its first bytes).
TEST_F(Translate, BehavesAsLinuxSoundToolsDo) {
  mb::test::WriteBytes(File("empty.wav"), {});
  std::filesystem::create_directories(File("folder.wav"));
  Speech("-odd.wav", "1");
  const std::string in = File("in.wav"), db = " -d " + Db();
  struct Case {
    std::string args;
    int status;
    std::string err;  // words on stderr
    std::string out;  // words on stdout
    std::string written;  // a file that must now start with `magic`
    std::string magic;
  } cases[] = {
      {"--version", 0, "", "mimicbox " MB_VERSION, "", ""},
      {"-V", 0, "", "mimicbox " MB_VERSION, "", ""},
      {"help translate", 0, "", "usage: mimicbox translate", "", ""},
      {"help", 0, "", "commands:", "", ""},
      {"help nothing", 2, "no command 'nothing'", "", "", ""},
      {"--frobnicate", 2, "unknown option '--frobnicate'", "", "", ""},
      // -q is the quality: "-q 10" no longer passes for an argument.
      {"translate -q 10", 2, "needs IN and OUT", "", "", ""},
      {"translate " + in + " x.wav -z", 2, "unknown option -z", "", "", ""},
      {"translate " + in + " x.wav --loud", 2, "unknown option --loud", "", "", ""},
      {"translate " + in + " x.wav --quality", 2, "option --quality needs a value (N)", "", "", ""},
      {"translate " + in + " x.wav --quiet=yes", 2, "option --quiet takes no value", "", "", ""},
      {"translate " + in + " x.wav --quiet --verbose", 2, "cannot be used together", "", "", ""},
      {"translate " + in + " x.xyz", 2, "cannot tell the type of x.xyz from its name", "", "", ""},
      {"translate " + in + " x.wav -t aiff", 2, "--type takes wav, flac, ogg or mp3, not 'aiff'", "", "", ""},
      // Checked before any work, with the system's reason.
      {"translate " + in + " " + File("nodir/x.wav") + db, 1,
       "cannot write " + File("nodir/x.wav") + ": No such file or directory", "", "", ""},
      {"translate " + in + " " + File("folder.wav") + db, 1, "cannot write " + File("folder.wav") + ": it is a folder", "",
       "", ""},
      {"translate " + File("empty.wav") + " x.wav" + db, 1, "cannot read " + File("empty.wav") + ": the file is empty",
       "", "", ""},
      {"translate " + File("missing.wav") + " x.wav" + db, 1,
       "cannot read " + File("missing.wav") + ": No such file or directory", "", "", ""},
      {"translate " + File("folder.wav") + " x.wav" + db, 1, "it is a folder", "", "", ""},
      {"translate " + in + " " + File("out.wav") + " -d " + File("nodb/x") + " --voice " + File("none.wav"), 1,
       "give one with --voice FILE, or build the database first with 'mimicbox build-db --voice FILE'", "", "", ""},
      // Options anywhere, grouped, "-qN", "--" before a name that starts with a dash.
      {"translate -vq5" + db + " -- " + File("-odd.wav") + " " + File("odd.wav"), 0, "wrote " + File("odd.wav"), "",
       File("odd.wav"), "RIFF"},
      {"translate " + in + db + " " + File("o.flac"), 0, "wrote " + File("o.flac") + ": 3.0 s of flac in", "",
       File("o.flac"), "fLaC"},
      {"translate " + in + db + " " + File("o.ogg"), 0, "of ogg", "", File("o.ogg"), "OggS"},
      {"translate " + in + db + " " + File("o.mp3"), 0, "of mp3", "", File("o.mp3"), "\xFF\xFB"},
      {"translate " + in + db + " -t flac " + File("o.dat"), 0, "of flac", "", File("o.dat"), "fLaC"},
      {"translate " + in + db + " " + File("o.WAV"), 0, "of wav", "", File("o.WAV"), "RIFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    if (c.status != 0) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    if (!c.written.empty()) {
      EXPECT_EQ(Head(c.written, c.magic.size()), c.magic);
    }
  }
  EXPECT_EQ(Hidden(dir_->path().string()), "");
}

// The decoded result is the same sound, whatever type carries it (FLAC losslessly).
TEST_F(Translate, FlacHoldsExactlyTheWavResultAndEncryptedNamesAreScrambled) {
  const std::vector<int16_t> reference = Wav(File("ref.wav"));
  ASSERT_EQ(Tool("translate " + File("in.wav") + " " + File("same.flac") + " -q 1 -d " + Db()).status, 0);
  Shell("sox " + File("same.flac") + " " + File("same.wav"));
  EXPECT_EQ(Wav(File("same.wav")), reference);
  // The engine's own writer handles WAV, so its naming rules hold.
  ASSERT_EQ(Tool("translate " + File("in.wav") + " " + File("out.encrypted") + " -q 1 -d " + Db()).status, 0);
  const auto scrambled = mb::test::ReadBytes(File("out.encrypted"));
  const auto plain = mb::test::ReadBytes(File("ref.wav"));
  ASSERT_EQ(scrambled.size(), plain.size());
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 44, scrambled.begin()));
  EXPECT_NE(scrambled, plain);
}

TEST_F(Translate, PipesCarryTheSoundAndNothingElse) {
  const auto reference = mb::test::ReadBytes(File("ref.wav"));
  const std::string db = " -q 1 -d " + Db();
  // Standard input and output, as a shell redirects them.
  ToolRun run = mb::test::RunTool(MIMICBOX_PATH " translate - -" + db + " < " + File("in.wav"), *dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::vector<uint8_t>(run.out.begin(), run.out.end()), reference);
  EXPECT_NE(run.err.find("wrote standard output"), std::string::npos) << run.err;
  // Through sox on both sides: sox's WAV on a pipe gives no length.
  run = mb::test::RunTool("sox " + File("in.wav") + " -t wav - | " MIMICBOX_PATH " translate - -" + db + " | sox - " +
                              File("piped.wav") + " && echo ok",
                          *dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Wav(File("piped.wav")), Wav(File("ref.wav")));
}

TEST_F(Translate, ABatchLoadsTheDatabaseOnceAndSkipsABadInput) {
  Speech("a.wav", "1");
  Speech("b.flac", "1");
  mb::test::WriteBytes(File("bad.wav"), {'n', 'o', 't', '\n'});
  const ToolRun run = Tool("translate " + File("a.wav") + " " + File("bad.wav") + " " + File("b.flac") +
                           " --out-dir " + File("batch") + " -t flac -d " + Db());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(std::filesystem::exists(File("batch/a.flac")));
  EXPECT_TRUE(std::filesystem::exists(File("batch/b.flac")));
  EXPECT_FALSE(std::filesystem::exists(File("batch/bad.flac")));
  EXPECT_NE(run.err.find("cannot read " + File("bad.wav") + ": it is not a sound file"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("1 of 3 inputs failed"), std::string::npos) << run.err;
  size_t loads = 0;
  for (size_t at = run.err.find("loading the database: 100%"); at != std::string::npos;
       at = run.err.find("loading the database: 100%", at + 1))
    ++loads;
  EXPECT_EQ(loads, 1u) << run.err;
}

// On a pipe each stage prints plain lines whose percentages only rise and end at 100; the
// engine's calculation warnings show only with --verbose.
TEST_F(Translate, ReadoutsRiseEndAtHundredAndKeepTheEnginesWarningsForVerbose) {
  // Silence matches the target voice's silent lead-in exactly: the engine warns of ambiguity.
  Shell("sox -n -r 44100 -b 16 -c 1 " + File("silence.wav") + " trim 0 1");
  const std::string args = "translate " + File("silence.wav") + " " + File("quiet.wav") + " -q 1 -d " + Db();
  const ToolRun plain = Tool(args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err.find("ambiguity"), std::string::npos) << plain.err;
  EXPECT_EQ(plain.err.find('\r'), std::string::npos) << "no redrawing on a pipe";
  const ToolRun verbose = Tool(args + " -v");
  EXPECT_NE(verbose.err.find("the engine reported \"ambiguity (maybe error value overflow) !\""), std::string::npos)
      << verbose.err;
  EXPECT_EQ(Tool(args + " --quiet").err, "");

  const ToolRun build = Tool("build-db --voice " + File("voice.wav") + " -d " + File("db2/v"));
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_NE(build.err.find("storing the database in " + File("db2/v") + ".0 ... .3 ("), std::string::npos) << build.err;
  EXPECT_NE(build.err.find("warning: the target voice " + File("voice.wav") +
                           " is only 6.0 s long; with less than about 60 s the imitation will be poor"),
            std::string::npos)
      << build.err;
  std::map<std::string, std::vector<int>> stages;
  const std::regex line("^(.*): ([0-9]+)%$");
  std::smatch match;
  std::istringstream lines(build.err + plain.err);
  for (std::string text; std::getline(lines, text);)
    if (std::regex_match(text, match, line)) stages[match[1]].push_back(std::stoi(match[2]));
  ASSERT_FALSE(stages.empty());
  for (const auto& [stage, percents] : stages) {
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << stage;
    EXPECT_EQ(percents.back(), 100) << stage;
  }
}

}  // namespace

namespace {

// When the result cannot be written at the end, it is kept in the per-user recovered/ folder and
// the message says where; the place asked for never holds a partial file.
TEST_F(Translate, AResultThatCannotBeWrittenIsKeptAndNothingHalfWrittenIsLeft) {
  const std::string data = File("data");
  const std::string recovered = data + "/Mimicbox/recovered/";
  ToolRun run = mb::test::RunTool("XDG_DATA_HOME=" + data + " " MIMICBOX_PATH " translate " + File("in.wav") +
                                      " - -q 1 -d " + Db() + " 2>" + File("err.txt") + " >/dev/full; echo $?",
                                  *dir_);
  const std::string err = mb::test::Slurp(File("err.txt"));
  EXPECT_EQ(run.out, "1\n") << err;
  const std::string said = "cannot write standard output: No space left on device; the sound is kept in " + recovered;
  ASSERT_NE(err.find(said), std::string::npos) << err;
  const std::string kept = err.substr(err.find(recovered), err.find(".wav", err.find(recovered)) + 4 - err.find(recovered));
  EXPECT_EQ(Wav(kept), Wav(File("ref.wav")));

  // A file on a full disk: a private small file system (needs root, as the tests run in CI).
  const std::string full = File("full");
  std::filesystem::create_directories(full);
  run = mb::test::RunTool("unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs " + full + " || exit 77; printf old > " +
                              full + "/out.wav; dd if=/dev/zero of=" + full + "/fill bs=1k count=100 2>/dev/null; " +
                              "XDG_DATA_HOME=" + data + " " MIMICBOX_PATH " translate " + File("in.wav") + " " + full +
                              "/out.wav -q 1 -d " + Db() + "; echo status $?; cat " + full + "/out.wav; echo; ls -a " +
                              full + "'",
                          *dir_);
  if (run.status == 77) GTEST_SKIP() << "no private file system here (not root?): " << run.err;
  EXPECT_NE(run.err.find("cannot write " + full + "/out.wav: No space left on device; the sound is kept in " + recovered),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "status 1\nold\n.\n..\nfill\nout.wav\n") << "the old file stays whole, no hidden file is left";
}

}  // namespace

namespace {

// A target voice longer than the engine takes is cut with a warning, and a disk without room for
// the database is refused before the build, with how much it needs (a private small file system:
// needs root, as the tests run in CI).
TEST_F(Translate, TheDatabaseIsCutToWhatTheEngineTakesAndNeedsItsRoom) {
  Shell("sox -D -n -r 8000 -b 16 -c 1 " + File("long-voice.wav") + " synth 600 sine 120-300 vol 0.5");
  const std::string small = File("small");
  std::filesystem::create_directories(small);
  const ToolRun run = mb::test::RunTool("unshare -m sh -c 'mount -t tmpfs -o size=1m tmpfs " + small +
                                            " || exit 77; " MIMICBOX_PATH " build-db --voice " + File("long-voice.wav") +
                                            " -d " + small + "/v'",
                                        *dir_);
  if (run.status == 77) GTEST_SKIP() << "no private file system here (not root?): " << run.err;
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("warning: the target voice " + File("long-voice.wav") +
                         " is 600.0 s long; only its first 580.5 s are used"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("cannot store the database at " + small + "/v: the disk holding " + small +
                         " has 1 MB free; the database needs 693 MB"),
            std::string::npos)
      << run.err;
}

}  // namespace
