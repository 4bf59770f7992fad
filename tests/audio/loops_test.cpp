// The device layer and the recording and playing loops, on virtual devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "engine/audio/audio_state.h"
#include "engine/audio/devices.h"
#include "engine/audio/loops.h"
#include "engine/core/engine_state.h"
#include "engine/files/voice_files.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/engine_reset.h"
#include "tests/support/test_support.h"

namespace mb {
namespace {

using test::ImmediateDevices;
using test::HeldDevices;
using test::Progress;
using test::Reports;

// Each test starts with Reports attached so that messages, progress and device reports are
// collected afresh, and ends with both devices closed and the engine state reset, so that buffers,
// counts and open flags do not carry into the next test.
class AudioLoops : public ::testing::Test {
 protected:
  void SetUp() override { Reports::Get().Attach(); }
  // The devices are closed before the engine state is reset, so that a test that fails with a
  // device open does not leave it open for the tests after it.
  void TearDown() override {
    MB_CloseCapture();
    MB_ClosePlayback();
    test::ResetEngineState();
  }
};

// A source whose four quarters of its first block peak at the given magnitudes, with a
// distinct non-zero value everywhere so that copies and silences show.
std::vector<int16_t> QuarterPeaks(const std::vector<int32_t>& peaks) {
  std::vector<int16_t> source(kBlockSamples);
  // The values 1 + i % 97 run from 1 to 97 and are never zero, so any zero in a result shows
  // silence written by the loop rather than copied from the source.
  for (int32_t i = 0; i < kBlockSamples; ++i) source[i] = static_cast<int16_t>(1 + i % 97);
  for (size_t q = 0; q < peaks.size(); ++q) {
    // Each quarter is 4096 samples, with its peak at offset 100. A peak of 32768 does not fit in
    // int16_t, so it is written as -32768, which has the same magnitude.
    source[q * 4096 + 100] = static_cast<int16_t>(peaks[q] == 32768 ? -32768 : peaks[q]);
  }
  return source;
}

TEST_F(AudioLoops, CaptureOpensOnceAndWaitingOnAClosedDeviceReturnsAtOnce) {
  // With no capture device open, the wait returns -1 at once instead of blocking.
  EXPECT_EQ(MB_WaitCaptureBuffer(), -1);
  wave::virtual_audio::Use(HeldDevices());
  ASSERT_TRUE(MB_OpenCapture());
  int16_t* first = CaptureHeaders[0].data;
  // The device id changes while capture is open. The second open below succeeds without reopening
  // or reallocating, and the queue still holds buffers 0 to 3 in order.
  CaptureDeviceId.store(5);  // takes effect at the next open only
  EXPECT_TRUE(MB_OpenCapture());
  EXPECT_EQ(CaptureHeaders[0].data, first);
  EXPECT_EQ(std::vector<int32_t>(CaptureQueue, CaptureQueue + 4), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(MB_CloseCapture());
  // Device 5 is only read at this reopen. HeldDevices has no such device, so the open fails and
  // leaves capture closed with its buffers freed.
  EXPECT_FALSE(MB_OpenCapture());  // device 5 does not exist
  EXPECT_FALSE(CaptureOpen.load());
  EXPECT_EQ(CaptureHeaders[0].data, nullptr);
}

TEST_F(AudioLoops, TheFirstFourPlaybackBlocksGoToBuffersInOrderAndAFifthWithNoneFreeIsDropped) {
  // No buffer is ever given back, so blocks 1 to 4 take the four buffers and block 5 finds none
  // free. The checks on the first and last sample of each buffer show that each whole block went
  // to the buffer of its turn.
  wave::virtual_audio::Use(HeldDevices());  // nothing finishes playing
  ASSERT_TRUE(MB_OpenPlayback());
  std::vector<int16_t> block(kBlockSamples);
  for (int16_t marker = 1; marker <= 5; ++marker) {
    std::fill(block.begin(), block.end(), marker);
    MB_WritePlaybackBlock(block.data());
  }
  EXPECT_EQ(PlaybackBuffersUsed, 4);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(PlaybackHeaders[i].data[0], i + 1);
    EXPECT_EQ(PlaybackHeaders[i].data[kBlockSamples - 1], i + 1);
  }
}

TEST_F(AudioLoops, SourceRecordingMetersEveryQuarterBlockAndSilencesTheLeadIn) {
  // Peak −32768 reads 266, 12288 reads 100, one less 99, silence 0.
  const std::vector<int16_t> source = QuarterPeaks({32768, 12288, 12287, 0});
  wave::virtual_audio::Use(ImmediateDevices(source));
  Reports::Get().onProgress = [](const Progress& p) {
    // Progress reports the samples done before the block, so 16384 arrives with the second block,
    // and the loop stops once that block is taken.
    if (p.done == 16384) mb_sub_031();  // stop after the second block
  };
  mb_sub_030();
  ASSERT_EQ(SVSampleCount, 2 * kBlockSamples);
  // There are four volume messages per block. The first two quarters read loud even though the
  // lead-in silences them below, so the meter sees the source before the silencing.
  EXPECT_EQ(Reports::Get().Messages(),
            (std::vector<std::string>{"Volume: 266", "Volume: 100", "Volume: 99", "Volume: 0",
                                      "Volume: 0", "Volume: 0", "Volume: 0", "Volume: 0"}));
  // The lead-in silences the first 8192 samples, half a block. The rest of the block is copied
  // unchanged.
  EXPECT_TRUE(std::all_of(SVSamples, SVSamples + 8192, [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(std::equal(SVSamples + 8192, SVSamples + kBlockSamples, source.begin() + 8192));
  EXPECT_EQ(SVSamples[kBlockSamples], 0);  // the source ended: silence
}

TEST_F(AudioLoops, RecordingsStopWhenTheirBufferIsFull) {
  struct Case {
    void (*record)();
    const char* tag;
    const int32_t& count;
    int32_t blocks;
    int32_t total;
    size_t volumeMessages;
  };
  // In both cases the reported total is 8192 below blocks times the block size: 312 × 16384 =
  // 5,111,808 and 5,111,808 − 8192 = 5,103,616. Only the source recording meters, at four messages
  // per block.
  const Case cases[] = {
      {mb_sub_030, "MB_SV_Record", SVSampleCount, 312, 5'103'616, 312 * 4},
      {mb_sub_015, "MB_TV_Record", TVSampleCount, 1562, 25'583'616, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Reports::Get().Attach();
    wave::virtual_audio::Config config = ImmediateDevices();
    config.generator = [](int64_t i) { return static_cast<int16_t>(i % 1000); };
    wave::virtual_audio::Use(config);
    c.record();
    EXPECT_EQ(c.count, c.blocks * kBlockSamples);
    const std::vector<Progress> progress = Reports::Get().ProgressOf(c.tag);
    ASSERT_EQ(progress.size(), static_cast<size_t>(c.blocks));
    EXPECT_EQ(progress.front(), (Progress{0, c.total, c.tag}));
    EXPECT_EQ(progress.back(), (Progress{(c.blocks - 1) * kBlockSamples, c.total, c.tag}));
    EXPECT_EQ(Reports::Get().Messages().size(), c.volumeMessages);
    EXPECT_FALSE(CaptureOpen.load());
  }
  // The target voice keeps its early samples: index 12345 holds the generator's value, not zero.
  EXPECT_EQ(TVSamples[12345], 12345 % 1000);  // no lead-in silence for the target voice
}

TEST_F(AudioLoops, PlayingTakesWholeBlocksOnly) {
  struct Case {
    int32_t count;
    int32_t played;
  };
  // Only whole blocks are played. 16383 samples play nothing, and 40000 samples play two blocks
  // (32768), so the last 7232 are dropped.
  for (const Case& c : {Case{16383, 0}, Case{16384, 16384}, Case{40000, 32768}}) {
    SCOPED_TRACE(c.count);
    Reports::Get().Attach();
    wave::virtual_audio::Use(ImmediateDevices());
    for (int32_t i = 0; i < c.count; ++i) FVSamples[i] = static_cast<int16_t>(i % 3000 - 1500);
    FVSampleCount = c.count;
    mb_sub_013();
    const std::vector<int16_t> played = wave::virtual_audio::Played();
    ASSERT_EQ(played.size(), static_cast<size_t>(c.played));
    EXPECT_TRUE(std::equal(played.begin(), played.end(), FVSamples));
    const std::vector<Progress> progress = Reports::Get().ProgressOf("MB_FV_Play");
    ASSERT_EQ(progress.size(), static_cast<size_t>(c.played / kBlockSamples));
    for (size_t b = 0; b < progress.size(); ++b)
      EXPECT_EQ(progress[b], (Progress{static_cast<int32_t>(b) * kBlockSamples, c.count - kBlockSamples, "MB_FV_Play"}));
    EXPECT_FALSE(PlaybackOpen.load());
  }
}

TEST_F(AudioLoops, StopFlagsAreClearedAtTheStartAndPolledFromTheSecondBlockOn) {
  struct Case {
    const char* name;
    void (*run)();
    void (*stop)();
    const char* tag;
    std::function<int64_t()> blocksDone;
  };
  const auto recorded = [] { return int64_t{SVSampleCount} / kBlockSamples; };
  const auto played = [] { return static_cast<int64_t>(wave::virtual_audio::Played().size()) / kBlockSamples; };
  const Case cases[] = {
      {"record source", mb_sub_030, mb_sub_031, "MB_SV_Record", recorded},
      {"record target", mb_sub_015, mb_sub_032, "MB_TV_Record", [] { return int64_t{TVSampleCount} / kBlockSamples; }},
      {"play source", mb_sub_037, mb_sub_033, "MB_SV_Play", played},
      {"play target", mb_sub_021, mb_sub_034, "MB_TV_Play", played},
      {"play final", mb_sub_013, mb_sub_079, "MB_FV_Play", played},
      {"replay", mb_sub_078, mb_sub_041, "MB_FV_Play", played},
  };
  // The three-block counts give each playing operation a natural end after three blocks. Replay
  // takes its length from RealTimeReplayLength instead.
  SVSampleCount = TVSampleCount = FVSampleCount = 3 * kBlockSamples;
  RealTimeReplayLength.store(3 * kBlockSamples);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A stop asked for before the operation starts is lost.
    wave::virtual_audio::Use(ImmediateDevices());
    Reports::Get().Attach();
    c.stop();
    // Only the playing cases run with the stop that was lost, because they end by themselves after
    // three blocks. A recording ends only when its buffer is full.
    if (std::string(c.tag).find("Play") != std::string::npos) {
      c.run();
      EXPECT_EQ(c.blocksDone(), 3);
    }
    // One asked for during the first block ends the operation after it.
    wave::virtual_audio::Use(ImmediateDevices());
    Reports::Get().Attach();
    const std::string tag = c.tag;
    void (*stop)() = c.stop;
    // The stop is asked for from the first progress report of the operation's own tag. The
    // operation polls the flag before the second block, so exactly one block is done.
    Reports::Get().onProgress = [tag, stop](const Progress& p) {
      if (p.tag == tag) stop();
    };
    c.run();
    EXPECT_EQ(c.blocksDone(), 1);
    // The recording cases have just left SVSampleCount or TVSampleCount at one block. They are set
    // back to three blocks because later cases, such as playing the source or target, use these
    // counts.
    SVSampleCount = TVSampleCount = 3 * kBlockSamples;
  }
}

TEST_F(AudioLoops, AFinalVoiceFileIsPlayedAndAnUnreadableOneIsNot) {
  test::TempDir dir;
  // 20000 samples go into the file, but only the first whole block of 16384 is played. A missing
  // file makes the call return false.
  for (int32_t i = 0; i < 20000; ++i) FVSamples[i] = static_cast<int16_t>(i);
  FVSampleCount = 20000;
  ASSERT_TRUE(MB_FV_WriteMBFVFile(dir.File("voice.mbfv")));
  wave::virtual_audio::Use(ImmediateDevices());
  EXPECT_TRUE(mb_sub_057(test::U16(dir.File("voice.mbfv")).c_str()));
  const std::vector<int16_t> played = wave::virtual_audio::Played();
  ASSERT_EQ(played.size(), 16384u);
  EXPECT_TRUE(std::equal(played.begin(), played.end(), FVSamples));
  EXPECT_FALSE(mb_sub_057(test::U16(dir.File("missing.mbfv")).c_str()));
}

TEST_F(AudioLoops, WithoutDevicesRecordingYieldsNothingAndPlayingReturns) {
  auto config = ImmediateDevices();
  config.captureDevices = config.playbackDevices = 0;
  wave::virtual_audio::Use(config);
  // A non-zero sample shows that the source buffer is cleared even though no device is there to
  // record.
  SVSamples[100] = 5;
  mb_sub_030();
  EXPECT_EQ(SVSampleCount, 0);
  EXPECT_EQ(SVSamples[100], 0);  // cleared all the same
  FVSampleCount = 5 * kBlockSamples;
  mb_sub_013();
  EXPECT_TRUE(Reports::Get().ProgressOf("MB_FV_Play").empty());
}

TEST_F(AudioLoops, ADeviceThatVanishesEndsTheLoopWithTheBlocksTakenSoFar) {
  auto config = ImmediateDevices();
  // The microphone is pulled out while the device fills its fourth buffer.
  config.generator = [](int64_t i) {
    // The generator is called per sample. Index 3 × 16384 is the first sample of the fourth
    // buffer, yet that fourth block is still counted, giving four blocks.
    if (i == 3 * kBlockSamples) wave::virtual_audio::Vanish();
    return int16_t{1};
  };
  wave::virtual_audio::Use(config);
  mb_sub_030();
  EXPECT_EQ(SVSampleCount, 4 * kBlockSamples);
  EXPECT_EQ(Reports::Get().DeviceReports(), std::vector<std::string>{"Capture device lost: Virtual capture 0"});
  // The capture report is cleared so that the playback half can check its own report alone.
  Reports::Get().Clear();

  // The loudspeaker is pulled out while the loop waits for a free buffer after the fourth block.
  wave::virtual_audio::Use(HeldDevices());
  FVSampleCount = 10 * kBlockSamples;
  std::thread unplug;
  // The report at done == 3 × 16384 is the fourth block, which fills the last free buffer. The
  // thread unplugs the device 20 ms later while the loop waits. It must be joined after mb_sub_013
  // returns, since a joinable std::thread must not be destroyed.
  Reports::Get().onProgress = [&unplug](const Progress& p) {
    if (p.done == 3 * kBlockSamples) unplug = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        wave::virtual_audio::Vanish();
      });
  };
  mb_sub_013();
  unplug.join();
  // Five reports are expected: the four blocks that took buffers and the fifth, which was waiting
  // for a buffer when the device vanished.
  EXPECT_EQ(Reports::Get().ProgressOf("MB_FV_Play").size(), 5u);
  EXPECT_EQ(Reports::Get().DeviceReports(), std::vector<std::string>{"Playback device lost: Virtual playback 0"});
}

// A stream that opens but never starts would fill nothing, and the recording would wait for it
// for ever. Each operation ends at once, with nothing recorded or played, and says which
// device it could not use.
TEST_F(AudioLoops, ADeviceThatWillNotStartEndsTheOperationAndIsReported) {
  struct Case {
    const char* name;
    void (*run)();
    const char* report;
  };
  const Case cases[] = {
      {"record source", mb_sub_030, "Capture device unavailable: Virtual capture 0 (the device failed or vanished)"},
      {"record target", mb_sub_015, "Capture device unavailable: Virtual capture 0 (the device failed or vanished)"},
      {"play final", mb_sub_013, "Playback device unavailable: Virtual playback 0 (the device failed or vanished)"},
      {"play source", mb_sub_037, "Playback device unavailable: Virtual playback 0 (the device failed or vanished)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wave::virtual_audio::Config config = ImmediateDevices(std::vector<int16_t>(kBlockSamples, 300));
    config.refuseStart = true;
    wave::virtual_audio::Use(config);
    Reports::Get().Attach();
    // Every count is non-zero so that each operation has something to do. Any progress or played
    // sample would then show that the refused start was missed.
    SVSampleCount = TVSampleCount = FVSampleCount = 2 * kBlockSamples;
    // EndsByItself stands between the test and an operation that might never return.
    ASSERT_TRUE(test::EndsByItself(c.run));
    EXPECT_EQ(Reports::Get().DeviceReports(), std::vector<std::string>{c.report});
    EXPECT_TRUE(Reports::Get().ProgressOf("MB_SV_Record").empty());
    EXPECT_TRUE(Reports::Get().ProgressOf("MB_FV_Play").empty());
    EXPECT_TRUE(wave::virtual_audio::Played().empty());
    EXPECT_FALSE(CaptureOpen.load() || PlaybackOpen.load());
    EXPECT_EQ(CaptureHeaders[0].data, nullptr);
  }
}

// RecordedSampleTotal grows by a block per captured block for as long as a real-time run
// lasts (past the int32 range after 13.5 hours). Past the lead-in it saturates: no wrap to a
// negative total, whose lead-in would be written far before the block.
TEST_F(AudioLoops, TheRecordedSampleTotalSaturatesAndNothingIsWrittenOutsideTheBlock) {
  struct Case {
    int32_t before;
    int32_t after;
  };
  // With 16384-sample blocks, the first case adds exactly one block and reaches INT32_MAX − 1. The
  // other two would go past INT32_MAX and stop there instead.
  const Case cases[] = {
      {INT32_MAX - kBlockSamples - 1, INT32_MAX - 1},
      {INT32_MAX - 100, INT32_MAX},
      {INT32_MAX, INT32_MAX},
  };
  constexpr int16_t kGuard = -5;
  // The block sits in the middle third of memory that is filled with a guard value. Any write
  // before or after the block would change a guard sample.
  std::vector<int16_t> memory(3 * kBlockSamples, kGuard);
  int16_t* block = memory.data() + kBlockSamples;
  wave::virtual_audio::Config config = ImmediateDevices();
  // The generator gives 1 to 1000 and never zero, so a zero in the block would mean lead-in
  // silence had been written.
  config.generator = [](int64_t i) { return static_cast<int16_t>(1 + i % 1000); };
  wave::virtual_audio::Use(config);
  ASSERT_TRUE(MB_OpenCapture());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    RecordedSampleTotal = c.before;
    // The second pass starts from the first pass's total and must stay at INT32_MAX rather than
    // wrap.
    for (int32_t expected : {c.after, INT32_MAX}) {  // and once more from there
      ASSERT_EQ(MB_SV_Record(block, kBlockSamples), kBlockSamples);
      ASSERT_EQ(RecordedSampleTotal, expected);
      EXPECT_TRUE(std::none_of(block, block + kBlockSamples, [](int16_t s) { return s == 0; }))
          << "no lead-in silence past the start";
      EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + kBlockSamples, [](int16_t s) { return s == kGuard; }));
      EXPECT_TRUE(std::all_of(block + kBlockSamples, memory.data() + memory.size(), [](int16_t s) { return s == kGuard; }));
    }
  }
}

}  // namespace
}  // namespace mb
