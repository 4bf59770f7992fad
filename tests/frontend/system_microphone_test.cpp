// The program's microphone maker on a private sound server (tests/audio/pulse-server.sh): offered,
// made as a playback device of the window's lists, and gone from the server when dropped. Run
// again with the virtual devices (MIMICBOX_AUDIO=virtual, no server), where it is not offered.
#include "frontend/qt/system_microphone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/dll_engine.h"
#include "tests/support/sound_server_tools.h"

namespace quill {
namespace {

using mb::test::MicrophonesListed;

TEST(SystemMicrophone, OnASoundServerIsOfferedMadeAndDropped) {
  const MicrophoneMaker maker = SystemMicrophones();
  mb::client::WaveDeviceNames(false);  // the lists read, as at the window's start
  EXPECT_TRUE(maker.offered());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "a later run");
    std::string problem;
    std::unique_ptr<Microphone> microphone = maker.make(problem);
    ASSERT_NE(microphone, nullptr) << problem;
    const std::vector<std::string> playback = mb::client::WaveDeviceNames(false);
    ASSERT_GT(microphone->PlaybackDevice(), 0);
    ASSERT_LT(microphone->PlaybackDevice(), static_cast<int32_t>(playback.size()));
    EXPECT_EQ(playback[microphone->PlaybackDevice()], "Mimicbox Voice");
    EXPECT_EQ(MicrophonesListed(), 1);
    microphone.reset();
    EXPECT_EQ(MicrophonesListed(), 0) << "dropped with the object";
  }
}

TEST(SystemMicrophone, ElsewhereIsNotOffered) {
  ASSERT_STREQ(std::getenv("MIMICBOX_AUDIO"), "virtual")
      << "registered to run on the virtual devices";
  const MicrophoneMaker maker = SystemMicrophones();
  mb::client::WaveDeviceNames(false);
  EXPECT_FALSE(maker.offered());
  std::string problem;
  EXPECT_EQ(maker.make(problem), nullptr);
  EXPECT_EQ(problem, "it needs a PulseAudio or PipeWire server");
}

}  // namespace
}  // namespace quill
