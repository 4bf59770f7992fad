// The sound server's own devices (MIMICBOX_AUDIO=pulse) through the private PulseAudio daemon of
// the pulse_server fixture: its two described null sinks, their monitors and a null source, and
// sinks a test loads and unloads itself with pactl.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/files/wav_file.h"
#include "platform/wave/wave.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/test_support.h"

namespace mb {
namespace {

using test::WaitFor;
using test::Reports;
using wave::Direction;

// A module loaded into the daemon for one test; unloaded when it goes (or before, by Unload).
class LoadedModule {
 public:
  explicit LoadedModule(const std::string& arguments) {
    FILE* pactl = popen(("pactl load-module " + arguments).c_str(), "r");
    if (pactl == nullptr) return;
    if (std::fscanf(pactl, "%d", &id_) != 1) id_ = -1;
    pclose(pactl);
  }
  ~LoadedModule() { Unload(); }
  bool ok() const { return id_ >= 0; }
  void Unload() {
    if (id_ >= 0) std::system(("pactl unload-module " + std::to_string(id_)).c_str());
    id_ = -1;
  }

 private:
  int id_ = -1;
};

LoadedModule NullSink(const std::string& name, const std::string& description) {
  return LoadedModule("module-null-sink sink_name=" + name + " rate=44100 channels=1 norewinds=1 " +
                      "\"sink_properties=\\\"device.description='" + description + "'\\\"\"");
}

std::vector<std::string> Names(Direction direction) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < wave::DeviceCount(direction); ++i) names.push_back(wave::DeviceName(direction, i));
  return names;
}

// The number of the first device shown as `name`; -1 when none is.
int32_t Numbered(Direction direction, const std::string& name) {
  const std::vector<std::string> names = Names(direction);
  const auto at = std::find(names.begin(), names.end(), name);
  return at == names.end() ? -1 : static_cast<int32_t>(at - names.begin());
}

// Records device `capture` with the engine while `during` runs, from its first block until two
// blocks after `during` returned.
void RecordWhile(int32_t capture, const std::function<void()>& during) {
  mb_sub_061(capture);
  std::thread recorder(mb_sub_030);
  const auto blocks = [] { return Reports::Get().ProgressOf("MB_SV_Record").size(); };
  EXPECT_TRUE(WaitFor([&] { return blocks() >= 1; }, std::chrono::seconds(10), "the first recorded block"));
  during();
  const size_t after = blocks() + 2;
  EXPECT_TRUE(WaitFor([&] { return blocks() >= after; }, std::chrono::seconds(10), "two more recorded blocks",
                      [&] { return std::to_string(blocks()) + " blocks, " + std::to_string(after) + " awaited"; }));
  mb_sub_031();
  recorder.join();
}

// Runs first: later tests add devices, which stay listed.
TEST(PulseDevices, ListsTheServersDevicesByDescriptionWithMonitorsLast) {
  EXPECT_EQ(wave::SetupError(), "");
  EXPECT_EQ(Names(Direction::Playback), (std::vector<std::string>{"default", "Loop Speakers", "Second Speakers"}));
  EXPECT_EQ(Names(Direction::Capture), (std::vector<std::string>{"default", "Desk Microphone", "Monitor of Loop Speakers",
                                                                 "Monitor of Second Speakers"}));
}

// Noise the engine plays into the second sink comes back from the second monitor sample for
// sample, while another program plays into the first sink, which stays out of it.
TEST(PulseDevices, TheSecondMonitorRecordsExactlyWhatWasPlayedIntoTheSecondSink) {
  const int32_t sink = Numbered(Direction::Playback, "Second Speakers");
  const int32_t monitor = Numbered(Direction::Capture, "Monitor of Second Speakers");
  ASSERT_GT(sink, 0);
  ASSERT_GT(monitor, 0);
  Reports::Get().Attach();  // before the samples are set: it starts the engine afresh
  test::TempDir dir;
  std::vector<int16_t> other = test::Noise(4 * kSampleRate, 7);
  ASSERT_TRUE(MB_WriteWAV(other.data(), static_cast<int32_t>(other.size()), dir.File("other.wav")));
  const std::vector<int16_t> noise = test::Noise(2 * kBlockSamples + 1000, 1);
  std::fill_n(FVSamples, 3 * kBlockSamples, int16_t{0});
  std::copy(noise.begin(), noise.end(), FVSamples);
  FVSampleCount = 3 * kBlockSamples;

  std::thread otherPlayer([&] { std::system(("paplay -d loop " + dir.File("other.wav")).c_str()); });
  RecordWhile(monitor, [sink] {
    mb_sub_062(sink);
    mb_sub_013();
  });
  otherPlayer.join();

  const int16_t* recorded = SVSamples;
  const int16_t* end = SVSamples + SVSampleCount;
  const int16_t* start = std::find_if(recorded, end, [](int16_t s) { return s != 0; });
  ASSERT_GE(end - start, static_cast<std::ptrdiff_t>(noise.size())) << "the noise was not recorded whole";
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), start));
  EXPECT_TRUE(std::all_of(start + noise.size(), end, [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(Reports::Get().DeviceReports().empty());
}

// A sink loaded later shows after RefreshDevices behind the devices already known, under its
// description cut to 31 bytes on a whole character (two that share those bytes look the same).
// When it goes away a recording from its monitor ends and names it; it keeps its number, no
// longer opens, and opens again once it is back.
TEST(PulseDevices, DevicesThatComeAndGoKeepTheirNumbers) {
  const std::vector<std::string> playback = Names(Direction::Playback);
  const std::vector<std::string> capture = Names(Direction::Capture);
  LoadedModule late = NullSink("late", "Lautsprecher im Konferenzraum Übersee");
  LoadedModule twin = NullSink("twin", "Lautsprecher im Konferenzraum Übermorgen");
  ASSERT_TRUE(late.ok() && twin.ok());
  EXPECT_EQ(Names(Direction::Playback), playback) << "read at the first use only";
  wave::RefreshDevices();

  std::vector<std::string> shown = playback;
  shown.insert(shown.end(), 2, "Lautsprecher im Konferenzraum ");
  EXPECT_EQ(Names(Direction::Playback), shown);
  shown = capture;
  shown.insert(shown.end(), 2, "Monitor of Lautsprecher im Konf");
  EXPECT_EQ(Names(Direction::Capture), shown);

  const int32_t monitor = static_cast<int32_t>(capture.size());
  const std::string name = "Monitor of Lautsprecher im Konf";
  Reports::Get().Attach();
  mb_sub_061(monitor);
  std::thread unplug([&late] {
    EXPECT_TRUE(WaitFor([] { return !Reports::Get().ProgressOf("MB_SV_Record").empty(); },
                        std::chrono::seconds(10), "a first recorded block"));
    late.Unload();
  });
  EXPECT_TRUE(test::EndsByItself(mb_sub_030));
  unplug.join();
  EXPECT_EQ(Reports::Get().DeviceReports(), std::vector<std::string>{"Capture device lost: " + name});

  wave::RefreshDevices();
  EXPECT_EQ(Names(Direction::Capture), shown);
  wave::Device* handle = nullptr;
  EXPECT_EQ(wave::Open(Direction::Capture, monitor, &handle), wave::kDeviceFailed);
  LoadedModule back = NullSink("late", "Lautsprecher im Konferenzraum Übersee");
  ASSERT_TRUE(back.ok());
  wave::RefreshDevices();
  EXPECT_EQ(Names(Direction::Capture), shown);
  ASSERT_EQ(wave::Open(Direction::Capture, monitor, &handle), wave::kOk);
  EXPECT_TRUE(wave::Alive(handle));
  EXPECT_EQ(wave::Close(handle), wave::kOk);
}

// What the window follows: a sink loaded while the events are followed raises the generation
// and shows after the refresh that calls for, and so does its removal; a default that moved
// does too, and device 0 then stands for the new one. Each wait is bounded.
TEST(PulseDevices, DeviceEventsAnnounceSinksThatComeAndGoAndAMovedDefault) {
  const auto risesFrom = [](uint64_t before, const char* what) {
    EXPECT_TRUE(test::WaitFor([before] { return wave::DeviceListGeneration() > before; },
                              std::chrono::seconds(10), std::string(what) + ": the generation to rise",
                              [] { return std::to_string(wave::DeviceListGeneration()); }));
    wave::RefreshDevices();
  };
  risesFrom(wave::DeviceListGeneration(), "following begins");
  EXPECT_EQ(wave::DefaultDeviceName(Direction::Playback), "Loop Speakers");
  EXPECT_EQ(wave::DefaultDeviceName(Direction::Capture), "Monitor of Loop Speakers");

  uint64_t seen = wave::DeviceListGeneration();
  LoadedModule sink = NullSink("evented", "Evented Speakers");
  ASSERT_TRUE(sink.ok());
  risesFrom(seen, "a sink loaded");
  EXPECT_GT(Numbered(Direction::Playback, "Evented Speakers"), 0);
  EXPECT_GT(Numbered(Direction::Capture, "Monitor of Evented Speakers"), 0);

  seen = wave::DeviceListGeneration();
  ASSERT_EQ(std::system("pactl set-default-sink evented"), 0);
  risesFrom(seen, "the default sink moved");
  EXPECT_EQ(wave::DefaultDeviceName(Direction::Playback), "Evented Speakers");

  seen = wave::DeviceListGeneration();
  sink.Unload();  // the server's default falls back to another sink
  risesFrom(seen, "the sink unloaded");
  EXPECT_NE(wave::DefaultDeviceName(Direction::Playback), "Evented Speakers");
  seen = wave::DeviceListGeneration();
  ASSERT_EQ(std::system("pactl set-default-sink loop"), 0);
  risesFrom(seen, "the default sink back");
  EXPECT_EQ(wave::DefaultDeviceName(Direction::Playback), "Loop Speakers");
}

}  // namespace
}  // namespace mb
