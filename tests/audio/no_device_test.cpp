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
  // Each operation says which device it could not use, and nothing else.
  EXPECT_EQ(Reports::Get().Messages(),
            (std::vector<std::string>{"Capture device unavailable: device 0 (no such device)",
                                      "Capture device unavailable: device 0 (no such device)",
                                      "Playback device unavailable: device 0 (no such device)"}));
}

TEST_F(NoDevice, ThePipelineEndsAsItStartsAndSaysWhichDevice) {
  mb_sub_003(false);
  EXPECT_FALSE(mb_sub_005());
  MB_RealTime_Join();
  EXPECT_EQ(mb_sub_080(), 0);
  EXPECT_TRUE(Reports::Get().ProgressOf("MB_FV_Play").empty());
  EXPECT_EQ(Reports::Get().DeviceReports(),
            std::vector<std::string>{"Playback device unavailable: device 0 (no such device)"});
}

}  // namespace
}  // namespace mb
