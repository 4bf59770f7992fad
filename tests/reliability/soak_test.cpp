// Soak of the real-time pipeline on virtual devices: a run until its 30-minute store is full,
// and many start/stop cycles. Nothing may hang, the store holds exactly what was played, and
// memory stays flat. Reduced sizes unless MB_SOAK=full.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "engine/audio/audio_state.h"
#include "engine/audio/realtime.h"
#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "platform/wave/virtual_backend.h"
#include "tests/reliability/reliability_support.h"

namespace mb {
namespace {

namespace va = wave::virtual_audio;

constexpr int32_t kStoreBlocks = 4844;  // 30 minutes less one block, in whole blocks
// Resident growth allowed between the end of the warm-up and the end of a run.
constexpr int64_t kResidentTolerance = 24 << 20;

void WaitUntil(const std::function<bool()>& condition) {
  while (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class Soak : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::BuildSmallDatabase(); }
  // Stops the pipeline and waits for its threads to end.
  static void Stop() {
    mb_sub_004();
    MB_RealTime_Join();
  }

  void ExpectFlat(int64_t warm, const char* what) {
    if (!test::kResidentSizeMeaningful) return;
    EXPECT_LE(test::ResidentBytes() - warm, kResidentTolerance) << what;
  }
};

TEST_F(Soak, TheReplayStoreEndsAt4844BlocksHoldingTheFirstOnesPlayed) {
  std::vector<int16_t> block(kBlockSamples);
  for (int32_t b = 0; b < kStoreBlocks + 6; ++b) {
    std::fill(block.begin(), block.end(), static_cast<int16_t>(b % 30000));
    block[b % kBlockSamples] = -1;
    MB_RealTime_AppendToReplay(block.data());
  }
  ASSERT_EQ(mb_sub_080(), 79'364'096);
  for (int32_t b = 0; b < kStoreBlocks; ++b) {
    const int16_t* stored = RealTimeReplay + int64_t{b} * kBlockSamples;
    ASSERT_EQ(stored[(b + 1) % kBlockSamples], b % 30000) << "block " << b;
    ASSERT_EQ(stored[b % kBlockSamples], -1) << "block " << b;
  }
}

TEST_F(Soak, ARealTimeRunStoresExactlyTheBlocksPlayed) {
  // Full size: the store fills and the pipeline plays on; reduced: a few hundred blocks.
  const int64_t blocks = test::FullSoak() ? kStoreBlocks + 16 : 150;
  va::Config config;
  config.pace = va::Pace::Device;
  config.speed = 400;  // a block every 0.93 ms; blocks the processing cannot take are lost
  config.generator = [](int64_t i) {
    return static_cast<int16_t>(12000 * std::sin(i * 0.031) * std::sin(i * 0.0004 + 0.3));
  };
  va::Use(config);
  mb_sub_010(50);
  mb_sub_003(false);
  WaitUntil([&] { return va::PlayedSampleCount() >= blocks * kBlockSamples; });
  Stop();

  const std::vector<int16_t> played = va::Played();
  const int64_t stored = RealTimeReplayLength.load();
  ASSERT_EQ(played.size() % kBlockSamples, 0u);
  ASSERT_EQ(stored % kBlockSamples, 0);
  const int64_t playedBlocks = static_cast<int64_t>(played.size()) / kBlockSamples;
  const int64_t storedBlocks = stored / kBlockSamples;
  if (test::FullSoak()) {
    EXPECT_EQ(storedBlocks, kStoreBlocks);
  } else {
    // Every block is stored as it is queued; a stop cuts off at most the device's four queued ones.
    EXPECT_GE(storedBlocks, playedBlocks);
    EXPECT_LE(storedBlocks, playedBlocks + 4);
  }
  const int64_t compared = std::min(storedBlocks, playedBlocks) * kBlockSamples;
  EXPECT_TRUE(std::equal(played.begin(), played.begin() + compared, RealTimeReplay));
  EXPECT_GT(std::count_if(played.begin(), played.end(), [](int16_t s) { return s != 0; }), compared / 4)
      << "the blocks carry the translated voice";
}

TEST_F(Soak, StartAndStopManyTimesWithoutHangOrGrowth) {
  const int32_t cycles = test::FullSoak() ? 1000 : 100;
  va::Config config;
  config.pace = va::Pace::Immediate;
  config.keepPlayed = false;
  config.generator = [](int64_t i) { return static_cast<int16_t>((i * 7919) % 16000 - 8000); };
  va::Use(config);
  mb_sub_010(200);
  int64_t warm = 0;
  for (int32_t cycle = 0; cycle < cycles; ++cycle) {
    mb_sub_003(false);
    EXPECT_TRUE(mb_sub_005());
    // Every third run plays a block first; the others stop while the threads are starting up.
    if (cycle % 3 == 0) WaitUntil([] { return mb_sub_080() > 0; });
    mb_sub_004();
    EXPECT_FALSE(mb_sub_005());
    if (cycle == 10) warm = test::ResidentBytes();
  }
  mb_sub_003(false);
  WaitUntil([] { return mb_sub_080() >= 3 * kBlockSamples; });
  Stop();
  ExpectFlat(warm, "after the start/stop cycles");
}

// The window's process ends with whatever threads still run: a real-time run that is still
// ending, or still running, must not crash the exit. Each case runs in a fresh process.
TEST_F(Soak, TheProcessExitsCleanlyWhileARunEndsOrRuns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  va::Config config;
  config.pace = va::Pace::Immediate;
  config.keepPlayed = false;
  for (bool stopFirst : {true, false}) {
    SCOPED_TRACE(stopFirst ? "stopped" : "running");
    EXPECT_EXIT(
        {
          va::Use(config);
          mb_sub_003(false);
          WaitUntil([] { return mb_sub_080() > 0; });
          if (stopFirst) mb_sub_004();
          std::exit(0);
        },
        testing::ExitedWithCode(0), "");
  }
}

// The stop handler of the window returns to idle at once, so Translate can be pressed while
// the processing thread still finishes its last block.
TEST_F(Soak, ATranslationRightAfterAStopIsNotDisturbedByTheLastBlock) {
  const std::vector<int16_t> source = test::Speechlike(20 * 2048 + 500, 15000);
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  auto translate = [&] {
    std::copy(source.begin(), source.end(), SVSamples);
    SVSampleCount = static_cast<int32_t>(source.size());
    mb_sub_010(1);
    mb_sub_076(flat);
    StepRandomState = 0;
    mb_sub_011();
    return std::vector<int16_t>(FVSamples, FVSamples + FVSampleCount);
  };
  const std::vector<int16_t> reference = translate();
  va::Config config;
  config.pace = va::Pace::Immediate;
  config.keepPlayed = false;
  config.generator = [](int64_t i) { return static_cast<int16_t>(12000 * std::sin(i * 0.031)); };
  va::Use(config);
  for (int32_t attempt = 0; attempt < 20; ++attempt) {
    mb_sub_010(1);
    mb_sub_003(false);
    WaitUntil([] { return mb_sub_080() > 0; });
    mb_sub_004();
    ASSERT_EQ(translate(), reference) << "attempt " << attempt;
  }
}

}  // namespace
}  // namespace mb
