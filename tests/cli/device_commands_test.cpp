// mimicbox devices / record / play / realtime, run as the real program on virtual devices
// (MIMICBOX_AUDIO), with files made by sox.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wave/wav_io.h"
#include "tests/support/test_support.h"
#include "tests/support/tool_run.h"

namespace {

using mb::test::TempDir;
using mb::test::ToolRun;

class DeviceCommands : public testing::Test {
 protected:
  // This runs once for the whole suite: it makes a 3 s input (132300 samples at 44100 Hz) and
  // keeps its samples in input_ for the tests to compare against.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    ASSERT_EQ(std::system(("sox -D -n -r 44100 -b 16 -c 1 " + File("in.wav") +
                           " synth 3 sine 180-260 sine 400-900 remix - vol 0.4 2>/dev/null").c_str()), 0);
    std::string error;
    ASSERT_TRUE(mb::wave::ReadWavFile(File("in.wav"), input_, error)) << error;
  }
  static void TearDownTestSuite() { delete dir_; }

  static std::string File(const std::string& name) { return dir_->File(name); }

  // The MIMICBOX_AUDIO value is single-quoted so the shell keeps its commas and equals signs as
  // one word. MIMICBOX_PATH must be a string literal, because it is joined to the literals beside
  // it at compile time.
  static ToolRun Tool(const std::string& args, const std::string& audio) {
    return mb::test::RunTool("MIMICBOX_AUDIO='" + audio + "' " MIMICBOX_PATH " " + args, *dir_);
  }

  // A failed read is marked as a failure without stopping the test, which then gets the vector as
  // ReadWavFile left it.
  static std::vector<int16_t> Wav(const std::string& name) {
    std::vector<int16_t> samples;
    std::string error;
    EXPECT_TRUE(mb::wave::ReadWavFile(File(name), samples, error)) << error;
    return samples;
  }

  // These are shared by every test in the suite; dir_ is made in SetUpTestSuite and deleted in
  // TearDownTestSuite.
  static TempDir* dir_;
  static std::vector<int16_t> input_;
};

TempDir* DeviceCommands::dir_ = nullptr;

// Matches may overlap, because each search resumes one character after the last hit; for example,
// "aa" occurs 3 times in "aaaa".
size_t Occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}
std::vector<int16_t> DeviceCommands::input_;

TEST_F(DeviceCommands, ListsBothDirectionsWithTheDefaultFirst) {
  const ToolRun run = Tool("devices", "virtual");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "capture devices:\n   0  Virtual capture 0  (default)\n"
            "playback devices:\n   0  Virtual playback 0  (default)\n");
  // A field the virtual back end does not know is refused with status 1 and a one-line message
  // naming MIMICBOX_AUDIO.
  const ToolRun bad = Tool("devices", "virtual:volume=11");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "mimicbox devices: MIMICBOX_AUDIO: unknown field 'volume=11'\n");
}

TEST_F(DeviceCommands, RecordsWholeBlocksForTheSecondsAskedWithASilentLeadIn) {
  // pace=immediate lets the virtual clock run without waiting, and the capture device plays
  // in.wav.
  const ToolRun run = Tool("record " + File("rec.wav") + " --seconds 1",
                           "virtual:pace=immediate,capture=" + File("in.wav"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<int16_t> rec = Wav("rec.wav");
  // 44100 samples fill 2.69 blocks of 16384, which rounds up to three whole blocks, or 49152
  // samples.
  ASSERT_EQ(rec.size(), 3u * 16384);  // 1 s is 2.7 blocks
  EXPECT_EQ(std::count(rec.begin(), rec.begin() + 8192, 0), 8192);
  // After the silent first 8192 samples, the recording equals the input at the same positions, so
  // the lead-in replaces the start of the input rather than delaying it.
  EXPECT_TRUE(std::equal(rec.begin() + 8192, rec.end(), input_.begin() + 8192));
}

// The engine plays whole blocks; the last part of one is played, followed by silence.
TEST_F(DeviceCommands, PlaysTheWholeFile) {
  const ToolRun run = Tool("play " + File("in.wav"), "virtual:pace=immediate,playback=" + File("heard.wav"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<int16_t> heard = Wav("heard.wav");
  // 132300 samples round up to whole blocks: (132300 + 16383) / 16384 is 9, so 147456 samples are
  // heard.
  ASSERT_EQ(heard.size(), (input_.size() + 16383) / 16384 * 16384);
  EXPECT_TRUE(std::equal(input_.begin(), input_.end(), heard.begin()));
  EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(input_.size()), heard.end(),
                          [](int16_t s) { return s == 0; }));
}

// On a terminal one line is redrawn in place, each time cleared to its end, so no stray
// characters of a longer earlier line remain; the meter speaks in percent; the time shown while
// playing is the time heard, which starts at nothing (not at the four blocks queued at once).
TEST_F(DeviceCommands, OnATerminalTheStatusLineIsRedrawnCleanly) {
  // script -qec runs the command under a pseudo-terminal and throws its typescript away into
  // /dev/null, so the program sees a terminal and what it draws ends up in run.out.
  const auto onTerminal = [&](const std::string& args, const std::string& audio) {
    return mb::test::RunTool("script -qec \"MIMICBOX_AUDIO=" + audio + " " MIMICBOX_PATH " " + args + "\" /dev/null", *dir_);
  };
  // pace=device with speed=4 makes the run advance on the device clock at four times real speed
  // rather than all at once.
  const ToolRun record = onTerminal("record " + File("tty.wav") + " -s 1", "virtual:pace=device,speed=4,capture=" + File("in.wav"));
  ASSERT_EQ(record.status, 0) << record.out;
  const ToolRun play = onTerminal("play " + File("in.wav"), "virtual:pace=device,speed=4");
  ASSERT_EQ(play.status, 0) << play.out;
  for (const std::string& screen : {record.out, play.out}) {
    EXPECT_NE(screen.find('\r'), std::string::npos) << screen;
    // Each stretch from a carriage return to the next \r or \n is one redraw, and every non-empty
    // one must end with ESC [ K, the erase to end of line.
    for (size_t at = screen.find('\r'); at != std::string::npos; at = screen.find('\r', at + 1)) {
      const size_t next = screen.find_first_of("\r\n", at + 1);
      const std::string line = screen.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      if (!line.empty()) {
        EXPECT_EQ(line.substr(line.size() - 3), "\x1b[K") << line;
      }
    }
  }
  EXPECT_NE(record.out.find(" %  "), std::string::npos) << record.out;
  // Both the first time shown, before anything is heard, and the full 3.0 s at the end must
  // appear.
  EXPECT_NE(play.out.find("playing 0.0 s of 3.0 s"), std::string::npos) << play.out;
  EXPECT_NE(play.out.find("playing 3.0 s of 3.0 s"), std::string::npos) << play.out;
}

// Checked before a single block is recorded, with the system's reason; nothing is left behind.
TEST_F(DeviceCommands, AnOutputThatCannotBeMadeIsRefusedBeforeRecording) {
  // The folder nodir does not exist, so making the output fails with ENOENT, and the message
  // carries the system's text for it.
  const ToolRun run = Tool("record " + File("nodir/r.wav") + " --seconds 6", "virtual:pace=immediate");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "mimicbox record: cannot write " + File("nodir/r.wav") + ": No such file or directory\n");
  // realtime checks its --save file the same way.
  const ToolRun save = Tool("realtime --seconds 1 --save " + File("nodir/x.wav"), "virtual");
  EXPECT_EQ(save.status, 1);
  EXPECT_NE(save.err.find("cannot write " + File("nodir/x.wav") + ": No such file or directory"), std::string::npos);
}

TEST_F(DeviceCommands, RealTimeTranslatesAndSavesWhatItPlayed) {
  ASSERT_EQ(std::system(("sox -D -n -r 44100 -b 16 -c 1 " + File("voice.wav") +
                         " synth 6 sine 120-300 sine 240-600 sine 500-1500 remix - vol 0.5").c_str()), 0);
  // realtime needs a database; this one is built from a 6 s voice.
  const ToolRun built = Tool("build-db --voice " + File("voice.wav") + " --db " + File("db/v.mbtv"), "virtual");
  ASSERT_EQ(built.status, 0) << built.err;
  const ToolRun run = Tool("realtime --seconds 2.5 --quality 5 --stats --db " + File("db/v.mbtv") + " --save " + File("rt.wav"),
                           "virtual:speed=4,capture=" + File("in.wav"));
  ASSERT_EQ(run.status, 0) << run.err;
  // The readout asked for: on stderr, at least once while it ran and once at the end.
  EXPECT_GE(Occurrences(run.err, "stats: "), 2u) << run.err;
  EXPECT_NE(run.err.find("blocks processed, p50 "), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  const std::vector<int16_t> played = Wav("rt.wav");
  // At least two blocks were played, and the saved file holds only whole blocks.
  ASSERT_GE(played.size(), 2u * 16384);
  EXPECT_EQ(played.size() % 16384, 0u);
  EXPECT_GT(*std::max_element(played.begin(), played.end()), 8000);  // target voice, not silence
}

TEST_F(DeviceCommands, RealTimeNeedsADatabase) {
  // The voice named, as the build tree's data folder holds a default one.
  const ToolRun run = Tool("realtime --seconds 1 --db " + File("none/db.mbtv") + " --voice " + File("none.wav"), "virtual");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no database at " + File("none/db.mbtv") + " and no target voice " + File("none.wav")),
            std::string::npos)
      << run.err;
}

TEST_F(DeviceCommands, RefusesBadUsageAndMissingDevices) {
  // Status 2 is for wrong usage; status 1 is for failures at run time, such as a device number the
  // virtual back end lacks or a missing file.
  struct Case {
    const char* args;
    const char* audio;
    int status;
  } cases[] = {
      {"record", "virtual", 2},
      {"record a.wav b.wav", "virtual", 2},
      {"record a.wav --seconds 0", "virtual", 2},
      {"record a.wav --seconds 200", "virtual", 2},
      {"record a.wav --input x", "virtual", 2},
      {"record a.wav --gain 3", "virtual", 2},
      {"play", "virtual", 2},
      {"realtime --quality 0", "virtual", 2},
      {"realtime extra", "virtual", 2},
      {"realtime --gate -91", "virtual", 2},
      {"realtime --gate 0.5", "virtual", 2},
      {"realtime --gate loud", "virtual", 2},
      {"realtime --monitor 0", "virtual", 2},  // the output's device
      {"realtime --monitor 0 --output 0", "virtual", 2},
      {"realtime --monitor x", "virtual", 2},
      {"realtime --monitor-volume 50", "virtual", 2},
      {"realtime --monitor 1 --monitor-volume 201", "virtual", 2},
      {"realtime --monitor 1 --monitor-volume -1", "virtual", 2},
      {"realtime --monitor 1 --monitor-volume 50.5", "virtual", 2},
      {"devices extra", "virtual", 2},
      {"record a.wav --input 1", "virtual", 1},
      {"play /no/such.wav", "virtual", 1},
      {"realtime --output 3", "virtual", 1},
      {"realtime --monitor 3", "virtual", 1},
  };
  for (const Case& c : cases) {
    const ToolRun run = Tool(c.args, c.audio);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.err;
    // Every refusal is a single line on stderr, with exactly one newline.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << ": " << run.err;
    // Every bad --gate value must state its allowed range, and so must every bad --monitor-volume,
    // including one given without --monitor.
    if (std::string(c.args).find("--gate") != std::string::npos)
      EXPECT_NE(run.err.find("from -90 to 0"), std::string::npos) << c.args << ": " << run.err;
    if (std::string(c.args).find("--monitor-volume") != std::string::npos)
      EXPECT_NE(run.err.find("0 ... 200"), std::string::npos) << c.args << ": " << run.err;
  }
  for (const char* command : {"devices", "record", "play", "realtime"}) {
    const ToolRun help = Tool(std::string(command) + " --help", "virtual");
    EXPECT_EQ(help.status, 0);
    // rfind at position 0 checks that the help text starts with the usage line.
    EXPECT_EQ(help.out.rfind(std::string("usage: mimicbox ") + command, 0), 0u) << help.out;
  }
}

}  // namespace
