// mimicbox devices / record / play as the real program on the sound server's own devices: the
// private PulseAudio daemon of the audio tests' pulse_server fixture (two described null sinks,
// their monitors, a null source), chosen by the program itself because the server answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wave/wav_io.h"
#include "tests/support/test_support.h"
#include "tests/support/tool_run.h"

namespace {

using mb::test::TempDir;
using mb::test::ToolRun;

TEST(ServerDevices, ListedByDescriptionAndReachedByNumber) {
  TempDir dir;
  const ToolRun list = mb::test::RunTool(MIMICBOX_PATH " devices", dir);
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            "capture devices:\n"
            "   0  default  (default)\n"
            "   1  Desk Microphone\n"
            "   2  Monitor of Loop Speakers\n"
            "   3  Monitor of Second Speakers\n"
            "playback devices:\n"
            "   0  default  (default)\n"
            "   1  Loop Speakers\n"
            "   2  Second Speakers\n");

  // Noise played by number into the second sink is recorded by number from its monitor, sample
  // for sample, while other noise goes into the first sink (where a number off by one would
  // take either program).
  const std::vector<int16_t> noise = mb::test::Noise(44100, 1), other = mb::test::Noise(4 * 44100, 7);
  std::string error;
  ASSERT_TRUE(mb::wave::WriteWavFile(dir.File("noise.wav"), noise));
  ASSERT_TRUE(mb::wave::WriteWavFile(dir.File("other.wav"), other));
  const ToolRun run = mb::test::RunTool(
      "sh -c '" MIMICBOX_PATH " record -i 3 --seconds 3 " + dir.File("rec.wav") + " & recorder=$!; sleep 1; " +
          "paplay -d loop " + dir.File("other.wav") + " & " MIMICBOX_PATH " play -o 2 " + dir.File("noise.wav") +
          " && wait $recorder'",
      dir);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<int16_t> rec;
  ASSERT_TRUE(mb::wave::ReadWavFile(dir.File("rec.wav"), rec, error)) << error;
  const auto start = std::find_if(rec.begin(), rec.end(), [](int16_t s) { return s != 0; });
  ASSERT_GE(rec.end() - start, static_cast<std::ptrdiff_t>(noise.size())) << "the noise was not recorded whole";
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), start));
  EXPECT_TRUE(std::all_of(start + static_cast<std::ptrdiff_t>(noise.size()), rec.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
