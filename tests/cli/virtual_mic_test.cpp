// mimicbox realtime --virtual-mic as the real program on the private PulseAudio daemon of the
// pulse_server fixture: speech played into "Second Speakers" is captured from its monitor, and
// another program (parec) records the imitation from "Mimicbox Microphone". The microphone is
// there only while a run lasts, however the run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/envelope.h"
#include "tests/support/sound_server_tools.h"
#include "tests/support/test_support.h"
#include "tests/support/tool_run.h"

namespace mb {
namespace {

using test::LinesWith;
using test::MicrophonesListed;
using test::Pactl;
using test::Program;
using test::WaitFor;

// The server's modules that make our sink, one line each.
std::string VoiceModules() {
  std::string lines;
  std::istringstream all(Pactl("list modules short"));
  for (std::string line; std::getline(all, line);)
    if (line.find("sink_name=mimicbox_voice") != std::string::npos) lines += line + "\n";
  return lines;
}

testing::AssertionResult MicrophoneAppears(const std::string& log) {
  return WaitFor(
      [] { return MicrophonesListed() == 1; }, std::chrono::seconds(120),
      "mimicbox_microphone among the sources",
      [&log] { return Pactl("list sources short") + "; the run said: " + test::Slurp(log); });
}

class VirtualMic : public ::testing::Test {
 protected:
  // One database for every run: building it is the slow part.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<test::TempDir>();
    ASSERT_EQ(std::system(("sox -D -n -r 44100 -b 16 -c 1 " + dir_->File("voice.wav") +
                           " synth 6 sine 120-300 sine 240-600 remix - vol 0.5 2>/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(std::system((MIMICBOX_PATH " build-db --quiet --voice " + dir_->File("voice.wav") +
                           " -d " + dir_->File("v") + " >/dev/null")
                              .c_str()),
              0);
  }
  static void TearDownTestSuite() { dir_.reset(); }

  static std::vector<std::string> Run(const std::string& seconds) {
    return {MIMICBOX_PATH, "realtime", "--virtual-mic", "--quiet", "--seconds", seconds, "-i",
            "3",           "-d",       dir_->File("v")};
  }
  static std::string File(const std::string& name) { return dir_->File(name); }

  static std::unique_ptr<test::TempDir> dir_;
};
std::unique_ptr<test::TempDir> VirtualMic::dir_;

// Four words of a second each, a second of silence after each: the recording is loud where the
// speech is and silent between, a little later.
TEST_F(VirtualMic, AnotherProgramRecordsTheImitationOfTheSpeech) {
  ASSERT_EQ(std::system(
                ("sox -D -n -r 44100 -b 16 -c 1 " + File("word.wav") +
                 " synth 1 sine 150-250 sine 300-500 remix - vol 0.3 pad 0 1 2>/dev/null && sox " +
                 File("word.wav") + " " + File("word.wav") + " " + File("word.wav") + " " +
                 File("word.wav") + " " + File("speech.wav"))
                    .c_str()),
            0);
  Program run(Run("11"), File("run.txt"), true);
  ASSERT_TRUE(MicrophoneAppears(File("run.txt")));
  Program parec({"parec", "-d", "mimicbox_microphone", "--raw", "--format=s16le", "--rate=44100",
                 "--channels=1", "--latency-msec=20"},
                File("heard.raw"));
  ASSERT_TRUE(parec.started());
  const test::ToolRun played = test::RunTool("paplay -d second " + File("speech.wav"), *dir_);
  ASSERT_EQ(played.status, 0) << played.err;
  int status = 0;
  ASSERT_TRUE(run.Wait(status, std::chrono::seconds(60)));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << status << ": " << test::Slurp(File("run.txt"));
  parec.Kill();
  EXPECT_EQ(MicrophonesListed(), 0) << "left after the run";
  EXPECT_EQ(VoiceModules(), "") << "left after the run";

  const std::vector<int16_t> heard = test::RawSamples(File("heard.raw"));
  const std::vector<int16_t> speech = test::RawSamples(File("speech.wav"), 44);
  ASSERT_FALSE(speech.empty());

  const std::vector<double> said = test::Envelope(speech), recorded = test::Envelope(heard);
  ASSERT_GT(recorded.size(), said.size()) << "recorded " << heard.size() << " samples";
  // paplay starts after parec, so the imitation comes later in the recording: by the pipeline's
  // 0.44 s and however long the two programs took to start.
  EXPECT_GT(test::BestCorrelation(said, recorded), 0.7) << "the recording does not follow the speech";
  const size_t loud =
      std::count_if(recorded.begin(), recorded.end(), [](double rms) { return rms > 1000; });
  EXPECT_GE(loud, 4 * 7u) << "the imitation is missing or quiet";
}

// Whatever ends the run ends it as a stop does: the microphone goes, the exit status is 0.
TEST_F(VirtualMic, ASignalEndsTheRunAndTakesTheMicrophoneAway) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    Program run(Run("120"), File("run.txt"), true);
    ASSERT_TRUE(MicrophoneAppears(File("run.txt")));
    run.Signal(signal);
    int status = 0;
    ASSERT_TRUE(run.Wait(status, std::chrono::seconds(30)));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << status << ": " << test::Slurp(File("run.txt"));
    EXPECT_EQ(MicrophonesListed(), 0);
    EXPECT_EQ(VoiceModules(), "");
  }
}

// A run killed outright leaves its modules on the server; the next run replaces them with its
// own, so there is still exactly one microphone, and none after it.
TEST_F(VirtualMic, AfterAKilledRunTheNextStillHasExactlyOne) {
  Program killed(Run("120"), File("killed.txt"), true);
  ASSERT_TRUE(MicrophoneAppears(File("killed.txt")));
  killed.Kill();
  const std::string leftover = VoiceModules();
  ASSERT_EQ(LinesWith(leftover, "mimicbox_voice"), 1) << "the server kept no leftover to remove";
  ASSERT_EQ(MicrophonesListed(), 1);

  Program next(Run("120"), File("next.txt"), true);
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::string now = VoiceModules();
        return !now.empty() && now != leftover;
      },
      std::chrono::seconds(120), "the next run's own modules",
      [&] { return VoiceModules() + "; the run said: " + test::Slurp(File("next.txt")); }));
  EXPECT_EQ(MicrophonesListed(), 1) << Pactl("list sources short");
  EXPECT_EQ(LinesWith(VoiceModules(), "mimicbox_voice"), 1);
  next.Signal(SIGTERM);
  int status = 0;
  ASSERT_TRUE(next.Wait(status, std::chrono::seconds(30)));
  EXPECT_EQ(MicrophonesListed(), 0);
  EXPECT_EQ(VoiceModules(), "");
}

// Without a sound server there is nothing to make the microphone in.
TEST_F(VirtualMic, WithoutASoundServerItIsBadUsage) {
  const test::ToolRun run =
      test::RunTool("PULSE_SERVER=unix:/nonexistent MIMICBOX_AUDIO=virtual " MIMICBOX_PATH
                    " realtime --virtual-mic --seconds 1 -d " +
                        File("v"),
                    *dir_);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("a virtual microphone needs a PulseAudio or PipeWire server"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace mb
