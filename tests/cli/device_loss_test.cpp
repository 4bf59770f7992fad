// A sound device that goes away while mimicbox uses it (the virtual back end's unplug): the
// command says which device, keeps what it has where asked, and exits 1. The commands run
// in-process, so that the test can unplug the device the engine is using.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "cli/command.h"
#include "platform/wave/virtual_backend.h"
#include "platform/wave/wav_io.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_for.h"

namespace mb {
namespace {

namespace audio = wave::virtual_audio;

// Virtual devices on a clock 8 times faster than real time, hearing a steady tone.
void UseTone(int32_t playbackDevices = 1) {
  audio::Config config;
  config.playbackDevices = playbackDevices;
  config.pace = audio::Pace::Device;
  config.speed = 8;
  config.generator = [](int64_t i) { return static_cast<int16_t>((i / 50) % 2 == 0 ? 8000 : -8000); };
  audio::Use(config);
}

// Runs `command` while another thread unplugs the devices (or what `unplug` unplugs) once
// `ready` holds (or after a minute, failing, so that a command that never gets ready still
// ends); its status and what it said on stderr.
std::pair<int, std::string> RunAndUnplug(int (*command)(const cli::Arguments&), const cli::Arguments& args,
                                         const std::function<bool()>& ready,
                                         const std::function<void()>& unplug = [] { audio::Vanish(); }) {
  std::atomic<bool> done{false};
  std::thread unplugging([&] {
    EXPECT_TRUE(test::WaitFor([&] { return done.load() || ready(); }, std::chrono::seconds(60),
                              "the command to be ready for the unplugging"));
    unplug();
  });
  testing::internal::CaptureStderr();
  const int status = command(args);
  done.store(true);
  unplugging.join();
  return {status, testing::internal::GetCapturedStderr()};
}

TEST(DeviceLoss, RecordSaysSoKeepsTheRecordingAndFails) {
  test::TempDir dir;
  UseTone();
  const std::string out = dir.File("r.wav");
  const auto [status, err] =
      RunAndUnplug(cli::RunRecord, {out, "--seconds", "20"}, [] { return audio::CapturedSamples() > 3 * 16384; });
  EXPECT_EQ(status, 1) << err;
  EXPECT_NE(err.find("the capture device 'Virtual capture 0' went away; what was recorded is in " + out),
            std::string::npos)
      << err;
  std::vector<int16_t> kept;
  std::string error;
  ASSERT_TRUE(wave::ReadWavFile(out, kept, error)) << error;
  EXPECT_GE(kept.size(), 2u * 16384);
}

TEST(DeviceLoss, RealTimeEndsSaysWhichDeviceSavesWhatWasPlayedAndFails) {
  test::TempDir dir;
  ASSERT_EQ(std::system(("sox -D -n -r 44100 -b 16 -c 1 " + dir.File("voice.wav") +
                         " synth 6 sine 120-300 sine 240-600 remix - vol 0.5 2>/dev/null").c_str()), 0);
  testing::internal::CaptureStderr();
  ASSERT_EQ(cli::RunBuildDb({"--voice", dir.File("voice.wav"), "-d", dir.File("v"), "--quiet"}), 0);
  testing::internal::GetCapturedStderr();
  // Every device, or only the monitor: the run ends all the same and names the monitor.
  const struct {
    cli::Arguments monitor;
    std::function<void()> unplug;
    const char* named;
  } cases[] = {
      {{}, [] { audio::Vanish(); }, "device 'Virtual "},
      {{"--monitor", "1"}, [] { audio::Vanish(wave::Direction::Playback, 1); },
       "the playback device 'Virtual playback 1' went away"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    UseTone(2);
    const std::string out = dir.File("rt.flac");
    cli::Arguments args = {"--seconds", "60", "-d", dir.File("v"), "--save", out};
    args.insert(args.end(), c.monitor.begin(), c.monitor.end());
    const auto [status, err] = RunAndUnplug(
        cli::RunRealtime, args, [] { return audio::PlayedSampleCount() > 3 * 16384; }, c.unplug);
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find(c.named), std::string::npos) << err;
    EXPECT_NE(err.find("went away; what was played is in " + out), std::string::npos) << err;
    EXPECT_GT(test::ReadBytes(out).size(), 1000u);
  }
}

// A device that opens but will not start: the command names it, says why, and fails.
TEST(DeviceLoss, ADeviceThatCannotBeUsedIsNamedWithTheReason) {
  test::TempDir dir;
  ASSERT_TRUE(wave::WriteWavFile(dir.File("in.wav"), std::vector<int16_t>(44100, 1000)));
  struct Case {
    int (*command)(const cli::Arguments&);
    cli::Arguments args;
    std::string said;
  } const cases[] = {
      {cli::RunRecord, {dir.File("r.wav"), "--seconds", "2"},
       "mimicbox record: the capture device 'Virtual capture 0' could not be used (the device failed or vanished); "
       "nothing was recorded\n"},
      {cli::RunPlay, {dir.File("in.wav")},
       "mimicbox play: the playback device 'Virtual playback 0' could not be used (the device failed or vanished)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    audio::Config config;
    config.pace = audio::Pace::Immediate;
    config.refuseStart = true;
    audio::Use(config);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.command(c.args), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.ends_with(c.said)) << err;
  }
}

}  // namespace
}  // namespace mb
