// The frame mode keeps its delay when a frame comes late: a stall of the frame thread (a busy
// machine) leaves a backlog of captured frames, which is skipped or cut, so that capture to
// sound returns to what it was before the stall instead of staying longer by the stall.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/realtime.h"
#include "mimicbox/mb_extensions.h"
#include "mimicbox/mb_reports.h"
#include "platform/wave/wave.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/engine_reset.h"

namespace mb {
namespace {

using namespace std::chrono_literals;
using test::Progress;
using test::Reports;

constexpr int32_t kFrame = 2048;

// Capture to sound as the status line reads it, on the devices' clocks.
std::optional<double> DelayNow() {
  int64_t unplayed = 0;
  mbx_realtime_counts(nullptr, nullptr, &unplayed);
  double seconds = 0;
  if (!wave::CaptureToSoundSeconds(wave::CurrentClock(wave::Direction::Capture),
                                   wave::CurrentClock(wave::Direction::Playback), unplayed,
                                   seconds)) {
    return std::nullopt;
  }
  return seconds;
}

// The delay once `frames` frames are in the replay store: the median of readings over a few
// frames, since a busy machine wakes the virtual devices' clocks late now and then.
std::optional<double> DelayAfter(int32_t frames) {
  const bool reached = test::WaitFor([frames] { return mb_sub_080() >= frames * kFrame; }, 30s,
                                     std::to_string(frames) + " frames played");
  EXPECT_TRUE(reached);
  std::vector<double> readings;
  for (int i = 0; reached && i < 9; ++i) {
    if (const std::optional<double> delay = DelayNow()) readings.push_back(*delay);
    std::this_thread::sleep_for(20ms);
  }
  if (readings.empty()) return std::nullopt;
  std::nth_element(readings.begin(), readings.begin() + readings.size() / 2, readings.end());
  return readings[readings.size() / 2];
}

TEST(FrameModeDelay, AStallIsCutOrSkippedAndTheDelayComesBack) {
  Reports::Get().Attach();
  test::ResetEngineState();
  wave::virtual_audio::Config config = test::PacedDevices(1);  // real time: clocks agree with it
  config.generator = [](int64_t i) { return static_cast<int16_t>(i % 2000 - 1000); };
  wave::virtual_audio::Use(config);
  std::atomic<int> analysed{0};
  constexpr int kStalledFrame = 30;
  constexpr auto kStall = 400ms;  // over eight frames
  Reports::Get().OnProgress([&](const Progress& p) {
    if (p.tag == MB_TAG_SV_GET_SPECTRA && ++analysed == kStalledFrame) std::this_thread::sleep_for(kStall);
  });
  ASSERT_TRUE(mbx_realtime_start(30, 0, 0, MBX_REALTIME_FRAMES));

  const std::optional<double> before = DelayAfter(kStalledFrame - 10);
  const std::optional<double> after = DelayAfter(kStalledFrame + 45);
  mb_sub_004();
  MB_RealTime_Join();
  Reports::Get().OnProgress(nullptr);

  ASSERT_TRUE(before && after);
  int64_t dropped = 0, skipped = 0, unplayed = 0;
  mbx_realtime_counts(&dropped, &skipped, &unplayed);
  EXPECT_GT(dropped + skipped, 0) << "the stall was neither cut nor skipped";
  // Without the cut and skip the delay stays about 190 ms longer.
  EXPECT_NEAR(*after, *before, 0.060) << "capture to sound before the stall " << *before << " s";
  const double stallSeconds = std::chrono::duration<double>(kStall).count();
  EXPECT_GT(static_cast<double>(unplayed) / 44100, stallSeconds / 2)
      << "what was not played should make up for most of the stall";
}

}  // namespace
}  // namespace mb
