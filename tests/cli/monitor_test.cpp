// mimicbox realtime --monitor as the real program on the private PulseAudio daemon of the
// pulse_server fixture, with the use it is for: the imitation goes into "Mimicbox Microphone"
// (--virtual-mic) and the user hears it on "Loop Speakers". Speech played into "Second
// Speakers" is captured from its monitor; both sinks' monitors are recorded by parec.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/envelope.h"
#include "tests/support/sound_server_tools.h"
#include "tests/support/test_support.h"
#include "tests/support/tool_run.h"

namespace mb {
namespace {

using test::Pactl;
using test::Program;

// The mean of the loudest `count` windows: the level of the speech, wherever it lies.
double SpeechLevel(std::vector<double> envelope, size_t count) {
  std::sort(envelope.begin(), envelope.end(), std::greater<>());
  count = std::min(count, envelope.size());
  return count == 0 ? 0 : std::accumulate(envelope.begin(), envelope.begin() + count, 0.0) / count;
}

Program Recorder(const std::string& source, const std::string& file) {
  return Program({"parec", "-d", source, "--raw", "--format=s16le", "--rate=44100", "--channels=1",
                  "--latency-msec=20"},
                 file);
}

// Both outputs hold the imitation of the speech, in both modes, the monitor at its volume.
TEST(Monitor, TheMicrophoneAndTheMonitorBothCarryTheImitation) {
  test::TempDir dir;
  ASSERT_EQ(std::system(("sox -D -n -r 44100 -b 16 -c 1 " + dir.File("voice.wav") +
                         " synth 6 sine 120-300 sine 240-600 remix - vol 0.5 2>/dev/null").c_str()),
            0);
  ASSERT_EQ(std::system((MIMICBOX_PATH " build-db --quiet --voice " + dir.File("voice.wav") + " -d " +
                         dir.File("v") + " >/dev/null").c_str()),
            0);
  // Four words of a second each, a second of silence after each.
  ASSERT_EQ(std::system(("sox -D -n -r 44100 -b 16 -c 1 " + dir.File("word.wav") +
                         " synth 1 sine 150-250 sine 300-500 remix - vol 0.3 pad 0 1 2>/dev/null && sox " +
                         dir.File("word.wav") + " " + dir.File("word.wav") + " " + dir.File("word.wav") +
                         " " + dir.File("word.wav") + " " + dir.File("speech.wav")).c_str()),
            0);
  const std::vector<double> said = test::Envelope(test::RawSamples(dir.File("speech.wav"), 44));
  ASSERT_FALSE(said.empty());
  const struct {
    const char* mode;
    const char* volume;
    double ratio;  // the monitor's level against the microphone's
  } cases[] = {{"", "50", 0.5}, {"--low-latency", "100", 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " at " + c.volume + " %");
    std::vector<std::string> argv = {MIMICBOX_PATH, "realtime", "--virtual-mic", "--monitor", "1",
                                     "--monitor-volume", c.volume, "--quiet", "--seconds", "11",
                                     "-i", "3", "-d", dir.File("v")};
    if (*c.mode) argv.push_back(c.mode);
    Program run(argv, dir.File("run.txt"), true);
    ASSERT_TRUE(test::WaitFor(
        [] { return test::LinesWith(Pactl("list sinks short"), "mimicbox_voice") == 1; },
        std::chrono::seconds(120), "the run's sink mimicbox_voice",
        [&] { return Pactl("list sinks short") + "; the run said: " + test::Slurp(dir.File("run.txt")); }));
    Program microphone = Recorder("mimicbox_voice.monitor", dir.File("microphone.raw"));
    Program monitor = Recorder("loop.monitor", dir.File("monitor.raw"));
    ASSERT_TRUE(microphone.started() && monitor.started());
    const test::ToolRun played = test::RunTool("paplay -d second " + dir.File("speech.wav"), dir);
    ASSERT_EQ(played.status, 0) << played.err;
    int status = 0;
    ASSERT_TRUE(run.Wait(status, std::chrono::seconds(60)));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << status << ": " << test::Slurp(dir.File("run.txt"));
    microphone.Kill();
    monitor.Kill();

    const std::vector<double> inMicrophone = test::Envelope(test::RawSamples(dir.File("microphone.raw")));
    const std::vector<double> inMonitor = test::Envelope(test::RawSamples(dir.File("monitor.raw")));
    // The recordings start before the speech: the imitation comes later in each.
    EXPECT_GT(test::BestCorrelation(said, inMicrophone), 0.7) << "the microphone does not follow the speech";
    EXPECT_GT(test::BestCorrelation(said, inMonitor), 0.7) << "the monitor does not follow the speech";
    const double microphoneLevel = SpeechLevel(inMicrophone, 20);
    const double monitorLevel = SpeechLevel(inMonitor, 20);
    EXPECT_GT(microphoneLevel, 1000) << "the imitation is missing or quiet";
    EXPECT_NEAR(monitorLevel / microphoneLevel, c.ratio, 0.1 * c.ratio)
        << "monitor " << monitorLevel << ", microphone " << microphoneLevel;
  }
}

}  // namespace
}  // namespace mb
