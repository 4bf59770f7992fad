// The real-time pipeline on virtual devices. The calculation writes no samples here (no
// target-voice database), so every block goes on as silence plus the mix-in ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_state.h"
#include "engine/audio/monitor_volume.h"
#include "engine/audio/noise_gate.h"
#include "engine/audio/realtime.h"
#include "engine/core/engine_state.h"
#include "engine/files/wav_file.h"
#include "engine/synthesis/synthesis_state.h"
#include "mimicbox/mb_extensions.h"
#include "mimicbox/mb_reports.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/engine_reset.h"
#include "tests/support/test_support.h"
#include "tests/synthesis/synthetic_voice.h"

namespace mb {
namespace {

using test::WaitFor;
using test::ImmediateDevices;
using test::PacedDevices;
using test::Progress;
using test::Reports;

constexpr int32_t kReplayBlocksMax = 4844;

class RealTime : public ::testing::Test {
 protected:
  void SetUp() override {
    Reports::Get().Attach();
    test::ResetEngineState();  // a run's replay store holds what it stored, not an earlier test's
  }
  void TearDown() override { StopAndWait(); }

  static void StopAndWait() {
    mb_sub_004();
    MB_RealTime_Join();
  }

  static testing::AssertionResult ReplayHolds(int32_t blocks) {
    return WaitFor([blocks] { return mb_sub_080() >= blocks * kBlockSamples; }, std::chrono::seconds(60),
                   std::to_string(blocks) + " blocks in the replay store",
                   [] { return std::to_string(mb_sub_080()) + " samples"; });
  }
};

TEST_F(RealTime, RunsBlockByBlockAndStoresWhatItPlays) {
  wave::virtual_audio::Config config = PacedDevices(40);
  config.generator = [](int64_t i) { return static_cast<int16_t>(i % 2000 - 1000); };
  wave::virtual_audio::Use(config);
  // Leftovers of an earlier run: raised hand-offs and a translated block that was never
  // finished. Neither may reach the output.
  std::fill_n(PlaybackHandoff, kBlockSamples, int16_t{1234});
  std::fill_n(ProcessedBlock, kBlockSamples, int16_t{4321});
  CaptureHandoffReady.store(true);
  PlaybackHandoffReady.store(true);

  mb_sub_003(false);
  EXPECT_TRUE(mb_sub_005());
  ASSERT_TRUE(ReplayHolds(3));
  mb_sub_004();
  EXPECT_FALSE(mb_sub_005());
  StopAndWait();

  const int32_t length = mb_sub_080();
  EXPECT_GE(length, 3 * kBlockSamples);
  EXPECT_EQ(length % kBlockSamples, 0);
  EXPECT_TRUE(std::all_of(RealTimeReplay, RealTimeReplay + length, [](int16_t s) { return s == 0; }));
  const std::vector<int16_t> played = wave::virtual_audio::Played();
  // Stored as queued; the device had played a prefix when its close cut the rest off.
  ASSERT_LE(played.size(), static_cast<size_t>(length));
  EXPECT_TRUE(std::equal(played.begin(), played.end(), RealTimeReplay));

  // Four volume messages per captured block, real-time reports with total 0.
  const size_t captured = Reports::Get().ProgressOf("MB_SV_Record").size();
  EXPECT_GE(captured, static_cast<size_t>(length / kBlockSamples));
  EXPECT_EQ(Reports::Get().VolumeMessages().size(), 4 * captured);
  for (const char* tag : {"MB_SV_Record", "MB_FV_Play"})
    for (const Progress& p : Reports::Get().ProgressOf(tag)) EXPECT_EQ(p, (Progress{0, 0, tag}));
}

TEST_F(RealTime, StartWithWaitReturnsOnlyAfterAStopAndASecondStartRunsNormally) {
  wave::virtual_audio::Use(PacedDevices(40));
  std::atomic<bool> returned{false};
  std::thread starter([&returned] {
    mb_sub_003(true);
    returned.store(true);
  });
  ASSERT_TRUE(WaitFor([] { return mb_sub_005(); }, std::chrono::seconds(60), "the run to start"));
  ASSERT_TRUE(ReplayHolds(2));
  EXPECT_FALSE(returned.load());
  mb_sub_003(false);  // while it runs: returns at once
  EXPECT_FALSE(returned.load());
  mb_sub_004();
  starter.join();
  EXPECT_TRUE(returned.load());

  mb_sub_003(false);  // waits for the previous threads, then a new run from an empty store
  EXPECT_TRUE(mb_sub_005());
  EXPECT_LE(mb_sub_080(), 2 * kBlockSamples);
  ASSERT_TRUE(ReplayHolds(2));
}

TEST_F(RealTime, TheMixInRingIsPlayedOnceWithSaturationFromItsPosition) {
  test::TempDir dir;
  std::vector<int16_t> mix(40000);
  for (size_t i = 0; i < mix.size(); ++i) mix[i] = static_cast<int16_t>(i % 2 == 0 ? 20000 : -700);
  ASSERT_TRUE(MB_WriteWAV(mix.data(), static_cast<int32_t>(mix.size()), dir.File("mix.wav")));
  wave::virtual_audio::Use(PacedDevices(40));
  const std::u16string path = test::U16(dir.File("mix.wav"));
  auto ringPosition = [] {
    std::lock_guard<std::mutex> guard(MixRingLock);
    return MixRingPosition;
  };
  // Both adds must land at one ring position: a run in which a block was mixed between them is
  // run again.
  bool samePosition = false;
  for (int32_t attempt = 0; attempt < 5 && !samePosition; ++attempt) {
    StopAndWait();
    mb_sub_003(false);
    ASSERT_TRUE(ReplayHolds(1));
    const int32_t before = ringPosition();
    mb_sub_081(path.c_str());
    mb_sub_081(path.c_str());  // twice: 40000 saturates, −1400 does not
    samePosition = ringPosition() == before;
  }
  ASSERT_TRUE(samePosition) << "a block was mixed between the two adds in every attempt";
  const int32_t from = mb_sub_080();
  ASSERT_TRUE(ReplayHolds(from / kBlockSamples + 6));
  StopAndWait();

  const int16_t* begin = RealTimeReplay;
  const int16_t* end = RealTimeReplay + mb_sub_080();
  const int16_t* first = std::find_if(begin, end, [](int16_t s) { return s != 0; });
  ASSERT_NE(first, end);
  EXPECT_EQ((first - begin) % kBlockSamples, 0);  // the ring starts at a block boundary
  ASSERT_GE(end - first, static_cast<ptrdiff_t>(mix.size()));
  for (size_t i = 0; i < mix.size(); ++i)
    ASSERT_EQ(first[i], i % 2 == 0 ? 32767 : -1400) << i;
  EXPECT_TRUE(std::all_of(first + mix.size(), end, [](int16_t s) { return s == 0; }));  // consumed
}

TEST_F(RealTime, AddingToTheRingSaturatesAndWrapsAtItsEnd) {
  test::TempDir dir;
  std::vector<int16_t> loud(kMixRingCapacity + 1000, 30000);  // 40 seconds: only 30 are added
  ASSERT_TRUE(MB_WriteWAV(loud.data(), static_cast<int32_t>(loud.size()), dir.File("loud.wav")));
  std::fill_n(MixRing, kMixRingCapacity, int16_t{0});
  MixRing[10] = 5000;
  MixRingPosition = kMixRingCapacity - 5;
  MB_MixRing_AddWAV(dir.File("loud.wav"));
  EXPECT_EQ(MixRing[kMixRingCapacity - 5], 30000);
  EXPECT_EQ(MixRing[0], 30000);
  EXPECT_EQ(MixRing[10], 32767);
  EXPECT_EQ(MixRing[kMixRingCapacity - 6], 30000);  // the last of 1,323,000 wraps to here
  MB_MixRing_AddWAV(dir.File("missing.wav"));
  EXPECT_EQ(MixRing[0], 30000);
}

// The whole 30-minute run through the pipeline is the reliability soak's (scripts/soak).
TEST_F(RealTime, TheReplayStoreEndsAtBlock4844) {
  std::vector<int16_t> block(kBlockSamples, 7);
  RealTimeReplayLength.store((kReplayBlocksMax - 1) * kBlockSamples);
  MB_RealTime_AppendToReplay(block.data());
  EXPECT_EQ(mb_sub_080(), 79'364'096);
  EXPECT_EQ(RealTimeReplay[79'364'095], 7);
  block.assign(kBlockSamples, 9);
  MB_RealTime_AppendToReplay(block.data());
  EXPECT_EQ(mb_sub_080(), 79'364'096);
  EXPECT_EQ(RealTimeReplay[79'364'095], 7);
}

// mb_sub_005 turns false at once while the threads finish their block; a recording started
// then must not share the capture device with the ending run.
TEST_F(RealTime, ARecordingRightAfterAStopWaitsForTheLastRun) {
  wave::virtual_audio::Use(PacedDevices(40));
  mb_sub_003(false);
  ASSERT_TRUE(ReplayHolds(2));
  Reports::Get().OnProgress([](const Progress& p) {
    if (p.tag == "MB_SV_Record" && p.total != 0 && p.done >= 4 * kBlockSamples) mb_sub_031();
  });
  mb_sub_004();
  mb_sub_030();
  Reports::Get().OnProgress(nullptr);
  EXPECT_EQ(SVSampleCount, 5 * kBlockSamples);
}

// The playback thread stores a block after handing it to the device; a save right after the
// stop must wait for that store. Here the third block is held between the two (bounded) until
// the save has begun.
TEST_F(RealTime, ASaveRightAfterAStopHoldsTheLastBlock) {
  test::TempDir dir;
  wave::virtual_audio::Use(PacedDevices(40));
  std::atomic<int32_t> plays{0};
  std::atomic<bool> stopped{false};
  std::atomic<bool> saving{false};
  Reports::Get().onProgress = [&](const Progress& p) {
    if (p.tag != "MB_FV_Play" || ++plays != 3) return;
    mb_sub_004();
    stopped.store(true);
    (void)test::WaitFor([&saving] { return saving.load(); }, std::chrono::seconds(10),
                        "the save to begin");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  mb_sub_003(false);
  ASSERT_TRUE(test::WaitFor([&stopped] { return stopped.load(); }, std::chrono::seconds(60),
                            "the third block", [&plays] { return std::to_string(plays.load()) + " plays"; }));
  saving.store(true);
  const std::string file = dir.File("played.wav");
  ASSERT_TRUE(mb_sub_077(test::U16(file).c_str()));
  MB_RealTime_Join();
  Reports::Get().OnProgress(nullptr);

  EXPECT_EQ(mb_sub_080(), 3 * kBlockSamples);
  std::vector<int16_t> saved(4 * kBlockSamples);
  int32_t count = 0;
  ASSERT_TRUE(MB_ReadWAV(saved.data(), count, file, static_cast<int32_t>(saved.size())));
  EXPECT_EQ(count, mb_sub_080()) << "the save missed the last block";
  EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + count, RealTimeReplay));
}

// A device that cannot be opened or started ends the run as it starts: mb_sub_003 returns with
// mb_sub_005 false, its threads joined, and the one device that failed named.
TEST_F(RealTime, ARunWithoutAUsableDeviceEndsAtItsStartAndSaysWhich) {
  struct Case {
    const char* name;
    int32_t captureDevices;
    int32_t playbackDevices;
    bool refuseStart;
    const char* report;
  };
  const Case cases[] = {
      {"no devices", 0, 0, false, "Playback device unavailable: device 0 (no such device)"},
      {"no capture device", 0, 1, false, "Capture device unavailable: device 0 (no such device)"},
      {"no playback device", 1, 0, false, "Playback device unavailable: device 0 (no such device)"},
      {"streams that will not start", 1, 1, true, "Playback device unavailable: Virtual playback 0 (the device failed or vanished)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wave::virtual_audio::Config config = ImmediateDevices();
    config.captureDevices = c.captureDevices;
    config.playbackDevices = c.playbackDevices;
    config.refuseStart = c.refuseStart;
    wave::virtual_audio::Use(config);
    Reports::Get().Attach();
    ASSERT_TRUE(test::EndsByItself([] { mb_sub_003(true); }));
    EXPECT_FALSE(mb_sub_005());
    EXPECT_EQ(Reports::Get().DeviceReports(), std::vector<std::string>{c.report});
    EXPECT_EQ(mb_sub_080(), 0);
    EXPECT_FALSE(CaptureOpen.load() || PlaybackOpen.load());
  }
  // The engine is usable again once the devices are.
  wave::virtual_audio::Use(PacedDevices(40));
  mb_sub_003(false);
  EXPECT_TRUE(mb_sub_005());
  EXPECT_TRUE(ReplayHolds(2));
}

// A device that goes away mid-run ends the run by itself: mb_sub_005 turns false, the threads
// end, the device is named once, and the store keeps what was played.
TEST_F(RealTime, ADeviceLostMidRunEndsTheRunAndKeepsWhatWasPlayed) {
  struct Case {
    wave::Direction direction;
    const char* report;
  };
  const Case cases[] = {
      {wave::Direction::Capture, "Capture device lost: Virtual capture 0"},
      {wave::Direction::Playback, "Playback device lost: Virtual playback 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    wave::virtual_audio::Config config = PacedDevices(40);
    config.generator = [](int64_t i) { return static_cast<int16_t>(i % 2000 - 1000); };
    wave::virtual_audio::Use(config);
    Reports::Get().Attach();
    mb_sub_003(false);
    ASSERT_TRUE(ReplayHolds(3));
    wave::virtual_audio::Vanish(c.direction);
    ASSERT_TRUE(WaitFor([] { return !mb_sub_005(); }, std::chrono::seconds(20), "the run to end"));
    ASSERT_TRUE(test::EndsByItself(MB_RealTime_Join));
    EXPECT_EQ(Reports::Get().DeviceReports(), std::vector<std::string>{c.report});
    const std::vector<int16_t> played = wave::virtual_audio::Played();
    const int32_t stored = mb_sub_080();
    EXPECT_GE(stored, 3 * kBlockSamples);
    ASSERT_LE(played.size(), static_cast<size_t>(stored));
    EXPECT_TRUE(std::equal(played.begin(), played.end(), RealTimeReplay));
    EXPECT_FALSE(CaptureOpen.load() || PlaybackOpen.load());
  }
}

TEST_F(RealTime, ManyStartsAndStopsNeitherRaceNorHang) {
  wave::virtual_audio::Use(PacedDevices(50));
  for (int cycle = 0; cycle < 200; ++cycle) {
    mb_sub_003(false);
    ASSERT_TRUE(mb_sub_005()) << cycle;
    mb_sub_004();
  }
}

// The search index of the database is made when a run starts, before its devices open, and
// only when the database is new: a stop and the next start, or the first block, do not make it
// again (a rebuild would overwrite the planted offset), a new database does.
TEST_F(RealTime, TheSearchIndexIsReadyBeforeCaptureAndMadeOncePerDatabase) {
  wave::virtual_audio::Use(PacedDevices(40));
  test::FillSyntheticDatabase(3000, 5);
  constexpr int32_t kPlanted = -12345;
  const struct {
    bool newDatabase;
    bool rebuilt;
  } runs[] = {{false, true}, {false, false}, {true, true}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.newDatabase ? "new database" : "same database");
    if (run.newDatabase) test::MarkDatabaseChanged();
    SearchIndexOffsets[0] = kPlanted;
    mb_sub_003(false);
    // Still before the first block's translation: the start made it.
    EXPECT_EQ(SearchIndexOffsets[0] != kPlanted, run.rebuilt);
    EXPECT_EQ(SearchIndexRecordCount, TVSpectraCount);
    SearchIndexOffsets[0] = kPlanted;  // record 0 is never a candidate: the search is unchanged
    ASSERT_TRUE(ReplayHolds(2));
    StopAndWait();
    EXPECT_EQ(SearchIndexOffsets[0], kPlanted) << "a block made the index again";
  }
  SearchIndexOffsets[0] = TVSpectra[0].sampleOffset;
  test::ResetEngineState();
}

// The frame mode through mbx_realtime_start: one frame at a time is stored for replay and
// played, the run stops, replays and starts again like a block run, and a second start while it
// runs changes nothing. Without a database every frame goes on as silence plus the ring.
TEST_F(RealTime, TheFrameModeRunsFrameByFrameAndStopsLikeTheBlockMode) {
  wave::virtual_audio::Config config = PacedDevices(4);
  config.generator = [](int64_t i) { return static_cast<int16_t>(i % 2000 - 1000); };
  wave::virtual_audio::Use(config);
  ASSERT_TRUE(mbx_realtime_start(30, 0, 0, MBX_REALTIME_FRAMES));
  EXPECT_TRUE(mb_sub_005());
  EXPECT_EQ(CalcQuality.load(), 30);
  EXPECT_FALSE(mbx_realtime_start(5, 0, 0, 0)) << "started over a running run";
  EXPECT_EQ(CalcQuality.load(), 30);
  ASSERT_TRUE(test::WaitFor([] { return mb_sub_080() >= 12 * 2048; }, std::chrono::seconds(60),
                            "twelve frames in the store",
                            [] { return std::to_string(mb_sub_080()) + " samples"; }));
  mb_sub_004();
  EXPECT_FALSE(mb_sub_005());
  StopAndWait();

  const int32_t length = mb_sub_080();
  EXPECT_LT(length, 4 * kBlockSamples) << "blocks were stored, not frames";
  EXPECT_TRUE(std::all_of(RealTimeReplay, RealTimeReplay + length, [](int16_t s) { return s == 0; }));
  const std::vector<int16_t> played = wave::virtual_audio::Played();
  ASSERT_LE(played.size(), static_cast<size_t>(length));
  EXPECT_TRUE(std::equal(played.begin(), played.end(), RealTimeReplay));
  int64_t dropped = -1, skipped = -1, unplayed = -1;
  mbx_realtime_counts(&dropped, &skipped, &unplayed);
  EXPECT_GE(unplayed, skipped * 2048);  // each skipped frame is a frame never played
  mbx_realtime_counts(nullptr, nullptr, nullptr);

  // A block run afterwards: blocks again, and counts of 0.
  ASSERT_TRUE(mbx_realtime_start(30, 0, 0, 0));
  ASSERT_TRUE(ReplayHolds(2));
  StopAndWait();
  EXPECT_EQ(mb_sub_080() % kBlockSamples, 0);
  mbx_realtime_counts(&dropped, &skipped, &unplayed);
  EXPECT_EQ(dropped + skipped + unplayed, 0);
}

// What the analysis receives with the noise gate on or off, in both modes: room noise at
// −55 dBFS under a gate at −45 becomes digital silence, a tone at −20 dBFS (speech level)
// comes through sample for sample, and without the gate the noise reaches the analysis as
// captured.
// Both signals stay below the levelling's minimum peak, so the levelled input is the gated one.
TEST_F(RealTime, TheNoiseGateSilencesQuietCaptureBeforeItIsAnalysed) {
  constexpr int32_t kTonePeriod = 64;  // divides the gate's 512-sample delay and a frame
  const auto noise = [](int64_t i) {   // −55 dBFS: |sample| ≤ 58
    return static_cast<int16_t>(static_cast<int64_t>((i * 2654435761u) % 117) - 58);
  };
  const auto tone = [](int64_t i) {  // −20 dBFS
    const double phase = 2 * M_PI * static_cast<double>(i % kTonePeriod) / kTonePeriod;
    return static_cast<int16_t>(std::lround(3276.0 * std::sin(phase)));
  };
  struct Case {
    const char* name;
    std::function<int16_t(int64_t)> captured;
    std::optional<double> gateDb;
    // The sample a chunk's position j must hold, once the run's start is behind it.
    std::function<int16_t(int32_t)> analysed;  // nullptr: anything but silence throughout
  };
  const Case cases[] = {
      {"noise gated", noise, -45.0, [](int32_t) { return int16_t{0}; }},
      {"noise, no gate", noise, std::nullopt, nullptr},
      {"tone gated", tone, -45.0, [tone](int32_t j) { return tone(j); }},
  };
  for (const RealTimeMode mode : {RealTimeMode::Blocks, RealTimeMode::Frames}) {
    const bool frames = mode == RealTimeMode::Frames;
    const int32_t chunk = frames ? kFrameSamples : kBlockSamples;
    // The chunks that may hold the silenced lead-in (8192 samples) and the gate's delay after it.
    const size_t startChunks = frames ? 5 : 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (frames ? ", frame mode" : ", block mode"));
      wave::virtual_audio::Config config = PacedDevices(frames ? 4 : 40);
      config.generator = c.captured;
      wave::virtual_audio::Use(config);
      ASSERT_TRUE(mbx_realtime_set_gate(c.gateDb.value_or(0.0), c.gateDb.has_value()));
      std::mutex lock;
      std::vector<std::vector<int16_t>> seen;  // what each analysis of a block or frame received
      Reports::Get().OnProgress([&](const Progress& p) {
        if (p.tag != MB_TAG_SV_GET_SPECTRA || (!frames && p.done != 0)) return;
        const int16_t* input =
            frames ? FrameTranslation.source + kFrameSourceSamples - kFrameSamples : WorkBlock;
        std::lock_guard<std::mutex> guard(lock);
        seen.emplace_back(input, input + chunk);
      });
      MB_RealTime_Start(false, mode);
      ASSERT_TRUE(WaitFor(
          [&] {
            std::lock_guard<std::mutex> guard(lock);
            return seen.size() >= startChunks + 3;
          },
          std::chrono::seconds(60), "three analysed chunks after the start", [&] {
            std::lock_guard<std::mutex> guard(lock);
            return std::to_string(seen.size()) + " analysed";
          }));
      StopAndWait();
      Reports::Get().OnProgress(nullptr);
      for (size_t k = startChunks; k < seen.size(); ++k) {
        const std::vector<int16_t>& in = seen[k];
        if (!c.analysed) {
          EXPECT_TRUE(std::any_of(in.begin(), in.end(), [](int16_t s) { return s != 0; }))
              << "chunk " << k;
          continue;
        }
        int32_t j = 0;
        while (j < chunk && in[j] == c.analysed(j)) ++j;
        EXPECT_EQ(j, chunk) << "chunk " << k << " differs at " << j << ": " << in[j]
                            << " instead of " << c.analysed(j);
      }
    }
  }
  EXPECT_FALSE(mbx_realtime_set_gate(-90.5, true));
  EXPECT_FALSE(mbx_realtime_set_gate(0.5, true));
  EXPECT_FALSE(mbx_realtime_set_gate(std::nan(""), true));
  EXPECT_TRUE(mbx_realtime_set_gate(-90.0, false));
}

// The monitor in both modes: the second playback device holds, sample for sample, what the
// output holds (the replay store's prefix), scaled by ScaleForMonitor at its volume, the mix-in
// included. The output itself is what it is without a monitor.
TEST_F(RealTime, TheMonitorPlaysWhatTheOutputPlaysAtItsVolume) {
  test::TempDir dir;
  // Odd, negative and loud samples: halving truncates toward zero, doubling clamps.
  std::vector<int16_t> mix(40000);
  const int16_t pattern[] = {20001, -701, 32000, -32000, 3};
  for (size_t i = 0; i < mix.size(); ++i) mix[i] = pattern[i % 5];
  ASSERT_TRUE(MB_WriteWAV(mix.data(), static_cast<int32_t>(mix.size()), dir.File("mix.wav")));
  const std::u16string path = test::U16(dir.File("mix.wav"));
  for (const RealTimeMode mode : {RealTimeMode::Blocks, RealTimeMode::Frames}) {
    const bool frames = mode == RealTimeMode::Frames;
    const int32_t unit = frames ? kFrameSamples : kBlockSamples;
    for (const int32_t percent : {100, 50, 200}) {
      SCOPED_TRACE(std::to_string(percent) + (frames ? " %, frame mode" : " %, block mode"));
      wave::virtual_audio::Config config = PacedDevices(frames ? 4 : 40);
      config.playbackDevices = 2;
      wave::virtual_audio::Use(config);
      ASSERT_TRUE(mbx_realtime_set_monitor(1, percent));
      MB_RealTime_Start(false, mode);
      ASSERT_TRUE(WaitFor([unit] { return mb_sub_080() >= 2 * unit; }, std::chrono::seconds(60),
                          "two units played"));
      mb_sub_081(path.c_str());  // after the start, which clears the ring
      const int32_t until = mb_sub_080() + static_cast<int32_t>(mix.size()) + 6 * unit;
      ASSERT_TRUE(WaitFor([until] { return mb_sub_080() >= until; }, std::chrono::seconds(60),
                          "the mix-in played", [] { return std::to_string(mb_sub_080()); }));
      StopAndWait();

      const int32_t stored = mb_sub_080();
      const int16_t* last = std::find_if(std::make_reverse_iterator(RealTimeReplay + stored),
                                         std::make_reverse_iterator(RealTimeReplay),
                                         [](int16_t v) { return v != 0; }).base();
      // The frame mode cuts what comes late, ring and all: at least a frame of it is left.
      ASSERT_GE(std::count_if(RealTimeReplay, RealTimeReplay + stored, [](int16_t v) { return v != 0; }),
                kFrameSamples / 2)
          << "no mix-in heard";
      std::vector<int16_t> expected(RealTimeReplay, RealTimeReplay + stored);
      ScaleForMonitor(expected.data(), expected.data(), stored, percent);
      const std::vector<int16_t> output = wave::virtual_audio::PlayedOn(0);
      const std::vector<int16_t> monitor = wave::virtual_audio::PlayedOn(1);
      ASSERT_LE(output.size(), static_cast<size_t>(stored));
      ASSERT_LE(monitor.size(), static_cast<size_t>(stored));
      EXPECT_GE(output.size(), static_cast<size_t>(last - RealTimeReplay));
      EXPECT_GE(monitor.size(), static_cast<size_t>(last - RealTimeReplay));
      EXPECT_TRUE(std::equal(output.begin(), output.end(), RealTimeReplay));
      const auto differ = std::mismatch(monitor.begin(), monitor.end(), expected.begin());
      EXPECT_TRUE(differ.first == monitor.end())
          << "at " << (differ.first - monitor.begin()) << ": " << *differ.first << " instead of "
          << *differ.second;
    }
  }
}

// Either playback device of a run with a monitor, lost mid-run, ends the run in either mode and
// is named; a monitor that cannot be opened ends the run at its start.
TEST_F(RealTime, LosingTheOutputOrTheMonitorEndsTheRunAndNamesIt) {
  struct Case {
    int32_t monitor;
    std::optional<int32_t> vanishing;  // none: the monitor fails at the start
    const char* report;
  };
  const Case cases[] = {
      {1, 1, "Playback device lost: Virtual playback 1"},
      {1, 0, "Playback device lost: Virtual playback 0"},
      {5, std::nullopt, "Playback device unavailable: device 5 (no such device)"},
  };
  for (const RealTimeMode mode : {RealTimeMode::Blocks, RealTimeMode::Frames}) {
    const bool frames = mode == RealTimeMode::Frames;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.report) + (frames ? ", frame mode" : ", block mode"));
      wave::virtual_audio::Config config = PacedDevices(frames ? 4 : 40);
      config.playbackDevices = 2;
      wave::virtual_audio::Use(config);
      Reports::Get().Attach();
      ASSERT_TRUE(mbx_realtime_set_monitor(c.monitor, 100));
      MB_RealTime_Start(false, mode);
      if (c.vanishing) {
        ASSERT_TRUE(WaitFor([] { return mb_sub_080() >= 3 * kFrameSamples; },
                            std::chrono::seconds(60), "sound played"));
        wave::virtual_audio::Vanish(wave::Direction::Playback, *c.vanishing);
      }
      ASSERT_TRUE(WaitFor([] { return !mb_sub_005(); }, std::chrono::seconds(20), "the run to end"));
      ASSERT_TRUE(test::EndsByItself(MB_RealTime_Join));
      EXPECT_EQ(Reports::Get().DeviceReports(), std::vector<std::string>{c.report});
      EXPECT_FALSE(CaptureOpen.load() || PlaybackOpen.load() || MonitorOpen.load());
    }
  }
  EXPECT_FALSE(mbx_realtime_set_monitor(1, -1));
  EXPECT_FALSE(mbx_realtime_set_monitor(1, 201));
}

}  // namespace
}  // namespace mb
