// The machine's own sound system when there is nothing to use: no sound server and no card
// (the test runs with PULSE_SERVER pointing nowhere). Nothing may hang or crash.
#include <gtest/gtest.h>

#include "engine/audio/realtime.h"
#include "engine/core/engine_state.h"
#include "platform/wave/wave.h"
#include "tests/audio/audio_test_support.h"

namespace mb {
namespace {

using test::Reports;

class NoDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    Reports::Get().Attach();
    ASSERT_EQ(wave::DeviceCount(wave::Direction::Capture), 0) << "this machine has a sound device";
    ASSERT_EQ(wave::DeviceCount(wave::Direction::Playback), 0) << "this machine has a sound device";
  }
};

TEST_F(NoDevice, RecordingYieldsNothingAndPlayingReturns) {
  SVSamples[77] = 1;
  mb_sub_030();
  EXPECT_EQ(SVSampleCount, 0);
  EXPECT_EQ(SVSamples[77], 0);
  mb_sub_015();
  EXPECT_EQ(TVSampleCount, 0);
  FVSampleCount = 3 * kBlockSamples;
  mb_sub_013();
  EXPECT_TRUE(Reports::Get().ProgressOf("MB_FV_Play").empty());
  EXPECT_TRUE(Reports::Get().Messages().empty());
}

TEST_F(NoDevice, ThePipelineRunsAndStops) {
  mb_sub_003(false);
  EXPECT_TRUE(mb_sub_005());
  // Silent blocks at the pace of a device: translated and stored, not heard.
  ASSERT_TRUE(test::Eventually([] { return mb_sub_080() >= 2 * kBlockSamples; }));
  mb_sub_004();
  EXPECT_FALSE(mb_sub_005());
  MB_RealTime_Join();
  EXPECT_TRUE(Reports::Get().ProgressOf("MB_FV_Play").empty());
}

}  // namespace
}  // namespace mb
