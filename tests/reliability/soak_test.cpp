// Soak of the real-time pipeline on virtual devices: a run until its 30-minute store is full,
// many start/stop cycles, and a day of real time. Nothing may hang, the store holds exactly
// what was played, counters stay sound and memory stays flat. Reduced sizes unless
// MB_SOAK=full (or MB_SOAK=long for the day).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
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

// Longest a run may go without moving on: a stalled pipeline, not a slow one (under the
// sanitizers on a busy machine a block can take a second or two).
constexpr std::chrono::seconds kStallLimit{60};

std::string RunState() {
  return "played " + std::to_string(va::PlayedSampleCount() / kBlockSamples) + " blocks, captured " +
         std::to_string(va::CapturedSamples() / kBlockSamples) + ", stored " +
         std::to_string(mb_sub_080() / kBlockSamples) + ", running " + (mb_sub_005() ? "yes" : "no");
}

// Waits until `count()` reaches `target`, `step()` run between polls; fails once the count has
// not grown for kStallLimit. On failure the run is asked to stop, so the test can end.
testing::AssertionResult Reaches(const std::function<int64_t()>& count, int64_t target, const std::string& what,
                                 const std::function<void()>& step = [] {}) {
  for (int64_t seen = count(); seen < target;) {
    const int64_t before = seen;
    testing::AssertionResult moved = test::WaitFor(
        [&] {
          step();
          seen = count();
          return seen > before || seen >= target;
        },
        kStallLimit, what + " to reach " + std::to_string(target), RunState);
    if (!moved) {
      mb_sub_004();
      return moved;
    }
  }
  return testing::AssertionSuccess();
}

int64_t Played() { return va::PlayedSampleCount(); }
int64_t Stored() { return mb_sub_080(); }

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
  ASSERT_TRUE(Reaches(Played, blocks * kBlockSamples, "played samples"));
  Stop();

  const std::vector<int16_t> played = va::Played();
  const int64_t stored = RealTimeReplayLength.load();
  ASSERT_EQ(stored % kBlockSamples, 0);
  // Real time plays in frame-sized periods, so a stop may cut the last block short.
  const int64_t playedBlocks =
      (static_cast<int64_t>(played.size()) + kBlockSamples - 1) / kBlockSamples;
  const int64_t storedBlocks = stored / kBlockSamples;
  if (test::FullSoak()) {
    EXPECT_EQ(storedBlocks, kStoreBlocks);
  } else {
    // Every block is stored as it is queued; a stop cuts off at most the device's four queued ones.
    EXPECT_GE(storedBlocks, playedBlocks);
    EXPECT_LE(storedBlocks, playedBlocks + 4);
  }
  const int64_t compared = std::min(stored, static_cast<int64_t>(played.size()));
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
    if (cycle % 3 == 0) {
      ASSERT_TRUE(Reaches(Stored, 1, "stored samples")) << "cycle " << cycle;
    }
    mb_sub_004();
    EXPECT_FALSE(mb_sub_005());
    if (cycle == 10) warm = test::ResidentBytes();
  }
  mb_sub_003(false);
  ASSERT_TRUE(Reaches(Stored, 3 * kBlockSamples, "stored samples"));
  Stop();
  ExpectFlat(warm, "after the start/stop cycles");
}

// A day of real time at the pace of the processing (devices that take and give a block at
// once): resident memory stays flat, the store stops at 30 minutes, RecordedSampleTotal
// saturates instead of wrapping, and capture and playback keep step block for block. Prints
// its figures as it goes and at the end (block times are shown, not judged: speed is the
// benchmarks'). 232,000 blocks (24 hours of audio) with MB_SOAK=long (scripts/soak --long);
// otherwise just past the store's 4844 blocks (fewer under the sanitizers).
TEST_F(Soak, ADayOfRealTimeStaysFlatAndInStep) {
  // Under the sanitizers (no resident-size check) a shorter run shows the same paths.
  const int64_t blocks = test::LongSoak() ? 232'000 : test::kResidentSizeMeaningful ? 6'000 : 1'000;
  const int64_t printEvery = test::LongSoak() ? 8'000 : 1'000;  // both divide the run
  static std::atomic<int64_t> recordReports{0};
  static std::atomic<int32_t> recordedTotal{0};
  recordReports.store(0);
  // On the capture thread, which alone writes RecordedSampleTotal: its value before the block.
  ProgressCallBack.store([](int32_t, int32_t, const char* tag) {
    if (std::string(tag) != "MB_SV_Record") return;
    recordedTotal.store(RecordedSampleTotal);
    recordReports.fetch_add(1);
  });
  va::Config config;
  config.pace = va::Pace::Immediate;
  config.keepPlayed = false;
  config.generator = [](int64_t i) {
    return static_cast<int16_t>(12000 * std::sin(i * 0.031) * std::sin(i * 0.0004 + 0.3));
  };
  va::Use(config);
  std::fill_n(RealTimeReplay, kRealTimeReplayCapacity, int16_t{0});  // resident from the start
  mb_sub_010(200);

  const auto begin = std::chrono::steady_clock::now();
  auto windowStart = begin;
  int64_t warm = 0;
  int64_t widestGap = 0;  // captured less played, in samples
  std::vector<double> msPerBlock;
  mb_sub_003(false);
  for (int64_t next = printEvery; next <= blocks; next += printEvery) {
    ASSERT_TRUE(Reaches(Played, next * kBlockSamples, "played samples", [&] {
      widestGap = std::max(widestGap, va::CapturedSamples() - va::PlayedSampleCount());
    }));
    const auto now = std::chrono::steady_clock::now();
    msPerBlock.push_back(std::chrono::duration<double, std::milli>(now - windowStart).count() / printEvery);
    windowStart = now;
    if (warm == 0 && next * kBlockSamples > 79'364'096) warm = test::ResidentBytes();
    std::printf("%7lld blocks (%5.2f h of audio): resident %6.1f MB, %.2f ms/block, store %d, "
                "recorded %d, captured-played %lld samples\n",
                static_cast<long long>(next), next * kBlockSamples / 44100.0 / 3600,
                test::ResidentBytes() / 1048576.0, msPerBlock.back(), mb_sub_080(),
                recordedTotal.load(), static_cast<long long>(widestGap));
    std::fflush(stdout);
  }
  Stop();
  ProgressCallBack.store(nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const int64_t captured = va::CapturedSamples(), played = va::PlayedSampleCount();
  std::printf("day-long run: %lld blocks in %.0f s; ms/block first %.2f, last %.2f; resident "
              "growth after the store filled %.1f MB; store %d; RecordedSampleTotal %d; captured "
              "%lld, played %lld, widest gap %lld samples\n",
              static_cast<long long>(played / kBlockSamples), seconds, msPerBlock.front(),
              msPerBlock.back(), warm == 0 ? 0.0 : (test::ResidentBytes() - warm) / 1048576.0,
              mb_sub_080(), RecordedSampleTotal, static_cast<long long>(captured),
              static_cast<long long>(played), static_cast<long long>(widestGap));

  const int64_t recordedExact = recordReports.load() * int64_t{kBlockSamples};
  EXPECT_EQ(RecordedSampleTotal, std::min<int64_t>(recordedExact, INT32_MAX));
  EXPECT_EQ(mb_sub_080(), std::min<int64_t>(played, 79'364'096));
  // In step: the capture device's four buffers and a block in each place of the pipeline (two
  // read apart), never a growing backlog. The blocks the start skipped as stale were captured
  // but are never played.
  const int64_t skipped = int64_t{FirstBlockSkipped.load()} * kBlockSamples;
  EXPECT_LE(widestGap - skipped, 10 * kBlockSamples);
  EXPECT_LE(captured - skipped - played, 10 * kBlockSamples);
  if (warm != 0) ExpectFlat(warm, "after the store filled");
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
          if (!Reaches(Stored, 1, "stored samples")) std::exit(1);
          if (stopFirst) mb_sub_004();
          std::exit(0);
        },
        testing::ExitedWithCode(0), "");
  }
}

// The stop handler of the window returns to idle at once, so Translate can be pressed while
// the processing thread still finishes its last block.
TEST_F(Soak, ATranslationRightAfterAStopIsNotDisturbedByTheLastBlock) {
  const std::vector<int16_t> source = test::SpeechLikeSamples(20 * 2048 + 500, 2, 15000);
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
    ASSERT_TRUE(Reaches(Stored, 1, "stored samples")) << "attempt " << attempt;
    mb_sub_004();
    ASSERT_EQ(translate(), reference) << "attempt " << attempt;
  }
}

}  // namespace
}  // namespace mb
