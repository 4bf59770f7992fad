// The real-time replay store filled the whole way: 4844 blocks on devices that move sound as
// fast as it is queued, while the pipeline plays on.
#include <gtest/gtest.h>

#include "engine/audio/realtime.h"
#include "engine/core/engine_state.h"
#include "tests/audio/audio_test_support.h"

namespace mb {
namespace {

TEST(ReplayStore, EndsAt4844BlocksWhileThePipelinePlaysOn) {
  test::Reports::Get().Attach();
  wave::virtual_audio::Config config = test::ImmediateDevices();
  config.keepPlayed = false;
  wave::virtual_audio::Use(config);
  mb_sub_003(false);
  ASSERT_TRUE(test::Eventually([] {
    return wave::virtual_audio::PlayedSampleCount() >= int64_t{4844 + 3} * kBlockSamples;
  }));
  EXPECT_EQ(mb_sub_080(), 79'364'096);
  EXPECT_TRUE(mb_sub_005());
  mb_sub_004();
  MB_RealTime_Join();
}

}  // namespace
}  // namespace mb
