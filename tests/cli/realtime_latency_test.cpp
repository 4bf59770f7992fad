// The capture-to-sound figure that `mimicbox realtime --stats` prints, against the delay measured
// from outside through a real sound server (click_loopback.h): a private PulseAudio daemon,
// started by the pulse_server fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>

#include "tests/cli/click_loopback.h"
#include "tests/support/test_support.h"
#include "tests/support/tool_run.h"

namespace mb {
namespace {

// The device clocks' figure agrees with the delay heard within 50 ms, in both modes; in the
// frame mode (--low-latency) the clicks' translations are found at all only if the output
// follows the input frame by frame. The clocks stand at the back end's estimate of when the
// first sample of a transfer met the ADC or leaves the DAC: good to a few milliseconds through
// PortAudio and ALSA's pulse plugin; through the native back end the figure reads up to about
// one capture fragment (20 ms for blocks, 5 ms for frames) above the delay, as the server hands
// captured sound over in whole fragments. The combined sink feeds its two sinks a few
// milliseconds apart, and the figure moves by some milliseconds during a run. A lost or extra
// block would be off by 371 ms, a frame by 46 ms.
TEST(RealTimeLatency, TheFigurePrintedIsTheDelayHeardInBothModes) {
  test::TempDir dir;
  test::ClickSinks sinks;
  ASSERT_TRUE(sinks.ok()) << "pactl could not load the sinks";
  ASSERT_EQ(std::system(("sox -D -n -r 44100 -b 16 -c 1 " + dir.File("voice.wav") +
                         " synth 6 sine 120-300 sine 240-600 remix - vol 0.5 2>/dev/null").c_str()), 0);
  ASSERT_EQ(std::system((MIMICBOX_PATH " build-db --quiet --voice " + dir.File("voice.wav") + " -d " + dir.File("v") +
                         " >/dev/null").c_str()), 0);
  ASSERT_TRUE(test::WriteClicks(dir.File("clicks.wav"), 10));
  for (const char* mode : {"", " --low-latency"}) {
    SCOPED_TRACE(std::string("mode:") + mode);
    const std::string run = MIMICBOX_PATH " realtime --stats --seconds 15 -q 5" + std::string(mode) + " -d " +
                            dir.File("v");
    const test::ToolRun ran = test::RunTool(
        "sh -c '" + test::ClickLoopCommand(run, dir.File("clicks.wav"), dir.File("heard.wav"), 3) + "'", dir);
    ASSERT_EQ(ran.status, 0) << ran.err;

    std::smatch last;
    const std::regex figure("capture to sound ([0-9]+) ms");
    for (auto it = std::sregex_iterator(ran.err.begin(), ran.err.end(), figure); it != std::sregex_iterator(); ++it)
      last = *it;
    ASSERT_FALSE(last.empty()) << ran.err;
    const double printed = std::stod(last[1]) / 1000;

    std::vector<int16_t> heard;
    std::string error;
    ASSERT_TRUE(wave::ReadWavFile(dir.File("heard.wav"), heard, error)) << error;
    std::vector<double> delays = test::ClickDelays(heard);
    ASSERT_GE(delays.size(), test::kClickTimes.size() - 1) << "clicks or their translations missing\n" << ran.err;
    std::sort(delays.begin(), delays.end());
    const double measured = delays[delays.size() / 2];
    EXPECT_NEAR(printed, measured, 0.050) << "printed " << printed << " s, heard " << measured << " s\n" << ran.err;
  }
}

}  // namespace
}  // namespace mb
