// The virtual microphone on a private PulseAudio daemon that has one sink and no default chosen
// by anyone (pulse-server.sh bare): the server would then make our source its default, as on a
// machine without a microphone. Other programs (pactl, parec) look at it from outside.
#include "platform/wave/virtual_microphone.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "platform/wave/wave.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/sound_server_tools.h"
#include "tests/support/test_support.h"

namespace mb {
namespace {

using test::LinesWith;
using test::Pactl;
using test::Program;
using test::WaitFor;
using wave::VirtualMicrophone;

struct Defaults {
  std::string sink;
  std::string source;
  bool operator==(const Defaults& o) const { return sink == o.sink && source == o.source; }
};
std::ostream& operator<<(std::ostream& out, const Defaults& d) {
  return out << d.sink << " / " << d.source;
}

Defaults ServerDefaults() { return {Pactl("get-default-sink"), Pactl("get-default-source")}; }

// What is ours on the server: its sources named mimicbox_microphone, and its modules that make one.
struct Ours {
  int sources;
  int modules;
};
Ours OnTheServer() {
  const std::string modules = Pactl("list modules short");
  return {LinesWith(Pactl("list sources short"), wave::kMicrophoneSourceName),
          LinesWith(modules, "source_name=mimicbox_microphone") +
              LinesWith(modules, "sink_name=mimicbox_voice")};
}

std::unique_ptr<VirtualMicrophone> Created() {
  VirtualMicrophone::Failure failure = VirtualMicrophone::Failure::kRefused;
  std::string reason;
  auto microphone = VirtualMicrophone::Create(failure, reason);
  EXPECT_NE(microphone, nullptr) << reason;
  EXPECT_EQ(failure, VirtualMicrophone::Failure::kNone);
  return microphone;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(VirtualMicrophone, ExistsWhileHeldAndNeverBecomesTheDefault) {
  const Defaults before = ServerDefaults();
  ASSERT_EQ(before, (Defaults{"loop\n", "loop.monitor\n"})) << "the fixture's server";
  {
    const auto microphone = Created();
    ASSERT_NE(microphone, nullptr);
    const std::string sources = Pactl("list sources");
    EXPECT_EQ(LinesWith(sources, "Name: mimicbox_microphone"), 1) << sources;
    EXPECT_EQ(LinesWith(sources, "Description: Mimicbox Microphone"), 1) << sources;
    EXPECT_EQ(LinesWith(Pactl("list sinks"), "Description: Mimicbox Voice"), 1);
    EXPECT_EQ(ServerDefaults(), before);
  }
  EXPECT_EQ(OnTheServer().sources, 0);
  EXPECT_EQ(OnTheServer().modules, 0);
  EXPECT_EQ(ServerDefaults(), before);
}

// The engine plays noise into the voice sink as into any playback device; parec, recording the
// microphone as another program would, hears exactly that noise.
TEST(VirtualMicrophone, AnotherProgramRecordsWhatIsPlayedIntoTheVoice) {
  const auto microphone = Created();
  ASSERT_NE(microphone, nullptr);
  const int32_t voice = VirtualMicrophone::VoiceDevice();
  ASSERT_GT(voice, 0);
  EXPECT_EQ(wave::DeviceName(wave::Direction::Playback, voice), wave::kVoiceSinkDescription);

  test::TempDir dir;
  const std::string recording = dir.File("heard.raw");
  Program parec({"parec", "-d", wave::kMicrophoneSourceName, "--raw", "--format=s16le",
                 "--rate=44100", "--channels=1", "--latency-msec=20"},
                recording);
  ASSERT_TRUE(parec.started());
  ASSERT_TRUE(
      WaitFor([&] { return FileText(recording).size() > 4410; }, std::chrono::seconds(10),
              "parec to record from the microphone"));

  test::Reports::Get().Attach();
  const std::vector<int16_t> noise = test::Noise(2 * kBlockSamples + 1000, 3);
  std::fill_n(FVSamples, 3 * kBlockSamples, int16_t{0});
  std::copy(noise.begin(), noise.end(), FVSamples);
  FVSampleCount = 3 * kBlockSamples;
  mb_sub_062(voice);
  ASSERT_TRUE(test::EndsByItself(mb_sub_013));
  EXPECT_TRUE(test::Reports::Get().DeviceReports().empty());
  parec.Kill();

  const std::string bytes = FileText(recording);
  std::vector<int16_t> heard(bytes.size() / 2);
  std::copy_n(bytes.data(), heard.size() * 2, reinterpret_cast<char*>(heard.data()));
  const auto start = std::find_if(heard.begin(), heard.end(), [](int16_t s) { return s != 0; });
  ASSERT_GE(heard.end() - start, static_cast<std::ptrdiff_t>(noise.size()))
      << "the noise was not heard whole";
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), start));
}

// A run killed with SIGKILL leaves its modules on the server; the next one removes them and
// makes its own, so there is one microphone, and none once that one is removed.
TEST(VirtualMicrophone, TheNextCreateRemovesTheLeftoversOfAKilledRun) {
  test::TempDir dir;
  const std::string said = dir.File("holder.txt");
  Program holder({MB_VIRTUAL_MICROPHONE_HOLDER}, said);
  ASSERT_TRUE(holder.started());
  ASSERT_TRUE(WaitFor([&] { return !FileText(said).empty(); }, std::chrono::seconds(10),
                      "a word from the holder"));
  ASSERT_EQ(FileText(said), "ready\n");
  holder.Kill();
  ASSERT_EQ(OnTheServer().sources, 1) << "the killed holder's microphone stays";

  auto microphone = Created();
  ASSERT_NE(microphone, nullptr);
  EXPECT_EQ(OnTheServer().sources, 1);
  EXPECT_EQ(OnTheServer().modules, 2);
  EXPECT_TRUE(microphone->Remove());
  EXPECT_EQ(OnTheServer().sources, 0);
  EXPECT_EQ(OnTheServer().modules, 0);
}

// Without a server, Create says so at once and leaves nothing behind.
TEST(VirtualMicrophone, WithoutAServerCreateFailsSayingWhy) {
  const char* server = std::getenv("PULSE_SERVER");
  const std::string kept = server != nullptr ? server : "";
  test::TempDir dir;
  setenv("PULSE_SERVER", ("unix:" + dir.File("no-server")).c_str(), 1);
  VirtualMicrophone::Failure failure = VirtualMicrophone::Failure::kNone;
  std::string reason;
  EXPECT_EQ(VirtualMicrophone::Create(failure, reason), nullptr);
  setenv("PULSE_SERVER", kept.c_str(), 1);
  EXPECT_EQ(failure, VirtualMicrophone::Failure::kNoServer);
  EXPECT_EQ(reason, "no PulseAudio or PipeWire server answers");
}

}  // namespace
}  // namespace mb
