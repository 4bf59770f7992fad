// Through a real sound server: a PulseAudio daemon with one null sink (started by the test
// fixture, reached through PULSE_SERVER) whose monitor is the default capture device. Sound
// played into the sink must come back out of the engine's recording unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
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
using test::Progress;
using test::Reports;

// A spoken sentence at 44100 Hz, 16-bit mono (sox without dither gives the same file each run).
std::vector<int16_t> Speech(const test::TempDir& dir) {
  const std::string raw = dir.File("raw.wav"), speech = dir.File("speech.wav");
  const std::string command = "flite -t 'Seven silver swans swam silently seaward.' -o " + raw +
                              " && sox -D " + raw + " -r 44100 -c 1 -b 16 " + speech;
  if (std::system(command.c_str()) != 0) return {};
  std::vector<int16_t> samples(10 * kSampleRate);
  int32_t count = 0;
  if (!MB_ReadWAV(samples.data(), count, speech, static_cast<int32_t>(samples.size()))) return {};
  samples.resize(static_cast<size_t>(count));
  return samples;
}

struct Match {
  int64_t lag = -1;       // where the speech starts in the recording
  double correlation = 0;  // normalised, at that lag
  double level = 0;        // recording RMS / speech RMS there
};

// Mean magnitude over windows of 64 samples.
std::vector<double> Envelope(const int16_t* s, size_t n) {
  std::vector<double> e(n / 64);
  for (size_t w = 0; w < e.size(); ++w)
    for (size_t i = 0; i < 64; ++i) e[w] += std::abs(s[w * 64 + i]);
  return e;
}

double Correlation(const int16_t* x, const int16_t* y, size_t n, double& level) {
  double xy = 0, xx = 0, yy = 0;
  for (size_t i = 0; i < n; ++i) {
    xy += static_cast<double>(x[i]) * y[i];
    xx += static_cast<double>(x[i]) * x[i];
    yy += static_cast<double>(y[i]) * y[i];
  }
  level = std::sqrt(yy / xx);
  return xy / std::sqrt(xx * yy + 1e-9);
}

// The lag with the highest normalised cross-correlation: first over the envelopes, then
// sample by sample around the envelopes' best lag.
Match FindSpeech(const std::vector<int16_t>& speech, const int16_t* recording, size_t n) {
  Match best;
  if (n < speech.size()) return best;
  const std::vector<double> es = Envelope(speech.data(), speech.size()), er = Envelope(recording, n);
  double bestEnvelope = -1;
  int64_t coarse = 0;
  for (size_t w = 0; w + es.size() <= er.size(); ++w) {
    double c = 0;
    for (size_t i = 0; i < es.size(); ++i) c += es[i] * er[w + i];
    if (c > bestEnvelope) bestEnvelope = c, coarse = static_cast<int64_t>(w) * 64;
  }
  const int64_t last = static_cast<int64_t>(n - speech.size());
  for (int64_t lag = std::max<int64_t>(0, coarse - 128); lag <= std::min(last, coarse + 128); ++lag) {
    double level = 0;
    const double c = Correlation(speech.data(), recording + lag, speech.size(), level);
    if (c > best.correlation) best = {lag, c, level};
  }
  return best;
}

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    Reports::Get().Attach();
    ASSERT_GE(wave::DeviceCount(wave::Direction::Capture), 1) << "no sound server";
    speech_ = Speech(dir_);
    ASSERT_GT(speech_.size(), static_cast<size_t>(kSampleRate)) << "flite or sox failed";
  }

  // Records the sink's monitor while `play` runs, from the moment the first block arrived
  // until two blocks after it returned.
  void RecordWhile(const std::function<void()>& play) {
    std::thread recorder(mb_sub_030);
    const auto blocks = [] { return Reports::Get().ProgressOf("MB_SV_Record").size(); };
    const testing::AssertionResult recording =
        WaitFor([&] { return blocks() >= 1; }, std::chrono::seconds(10), "the first recorded block");
    if (!recording) mb_sub_031(), recorder.join();
    ASSERT_TRUE(recording);
    play();
    const size_t after = blocks() + 2;
    EXPECT_TRUE(WaitFor([&] { return blocks() >= after; }, std::chrono::seconds(10), "two more recorded blocks",
                        [&] { return std::to_string(blocks()) + " blocks, " + std::to_string(after) + " awaited"; }));
    mb_sub_031();
    recorder.join();
  }

  void ExpectSpeechRecorded() {
    const Match m = FindSpeech(speech_, SVSamples, static_cast<size_t>(SVSampleCount));
    EXPECT_GT(m.lag, 8192) << "the speech began before the recording";
    EXPECT_GT(m.correlation, 0.999);
    std::printf("lag %lld samples, correlation %.6f, level %.4f\n", static_cast<long long>(m.lag),
                m.correlation, m.level);
  }

  test::TempDir dir_;
  std::vector<int16_t> speech_;
};

TEST_F(Loopback, SpeechPlayedIntoTheSinkIsRecordedFromItsMonitor) {
  ASSERT_TRUE(MB_WriteWAV(speech_.data(), static_cast<int32_t>(speech_.size()), dir_.File("s.wav")));
  RecordWhile([&] { ASSERT_EQ(std::system(("paplay " + dir_.File("s.wav")).c_str()), 0); });
  ExpectSpeechRecorded();
}

TEST_F(Loopback, SpeechPlayedByTheEngineIsRecordedBack) {
  const int32_t blocks = static_cast<int32_t>(speech_.size()) / kBlockSamples + 1;
  std::fill_n(FVSamples, blocks * kBlockSamples, int16_t{0});
  std::copy(speech_.begin(), speech_.end(), FVSamples);
  FVSampleCount = blocks * kBlockSamples;
  RecordWhile(mb_sub_013);
  EXPECT_EQ(Reports::Get().ProgressOf("MB_FV_Play").size(), static_cast<size_t>(blocks));
  ExpectSpeechRecorded();
}

// The sound server dies (killed, as a crash would) while an operation uses it: the operation
// ends by itself with what it had, names the device it lost, and once a new server is up the
// same process records again. Last, since it stops the server (and starts it again for
// whatever follows).
TEST_F(Loopback, AnOperationEndsAndNamesItsDeviceWhenTheServerDiesAndANewServerWorks) {
  const std::string server = std::getenv("PULSE_SERVER");
  const std::string dir = server.substr(std::string("unix:").size(), server.rfind('/') - 5);
  const auto script = [&dir](const char* action) {
    return std::system((std::string(MB_PULSE_SCRIPT) + " " + action + " " + dir).c_str());
  };
  const std::string captureName = wave::DeviceName(wave::Direction::Capture, 0);
  const std::string playbackName = wave::DeviceName(wave::Direction::Playback, 0);
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* tag;  // reported once the operation is under way
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {"record", mb_sub_030, "MB_SV_Record", {"Capture device lost: " + captureName}},
      {"play", mb_sub_013, "MB_FV_Play", {"Playback device lost: " + playbackName}},
      {"real time", [] { mb_sub_003(true); }, "MB_FV_Play", {}},
  };
  FVSampleCount = 200 * kBlockSamples;  // longer than the test
  std::fill_n(FVSamples, FVSampleCount, int16_t{0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reports::Get().Attach();
    testing::internal::CaptureStderr();
    std::atomic<bool> ended{false};
    std::thread operation([&] {
      c.run();
      ended.store(true);
    });
    const std::string tag = c.tag;
    EXPECT_TRUE(WaitFor([&tag] { return !Reports::Get().ProgressOf(tag).empty(); }, std::chrono::seconds(10),
                        "a first " + tag + " report"));
    std::fputs("the program's own line\n", stderr);
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_EQ(script("kill"), 0);
    const testing::AssertionResult endedByItself =
        WaitFor([&ended] { return ended.load(); }, std::chrono::seconds(10), "the operation to end by itself");
    std::printf("%s: ended %.2f s after the server died\n", c.name,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count());
    if (!endedByItself) {
      for (void (*stop)() : {mb_sub_004, mb_sub_031, mb_sub_041}) stop();
    }
    operation.join();
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(endedByItself);
    // The sound system's complaints stay out of sight; the program's own output does not.
    EXPECT_EQ(shown.find("failed in 'src/"), std::string::npos) << shown;
    EXPECT_NE(shown.find("the program's own line\n"), std::string::npos) << shown;
    EXPECT_FALSE(mb_sub_005());
    const std::vector<std::string> reports = Reports::Get().DeviceReports();
    if (c.reports.empty()) {  // real time: whichever thread noticed first names its device
      EXPECT_EQ(reports.size(), 1u);
      if (!reports.empty()) {
        EXPECT_NE(reports[0].find(" device lost: "), std::string::npos) << reports[0];
      }
    } else {
      EXPECT_EQ(reports, c.reports);
    }

    ASSERT_EQ(script("start"), 0);
    Reports::Get().Attach();
    Reports::Get().OnProgress([](const Progress& p) {
      if (p.tag == "MB_SV_Record" && p.done >= kBlockSamples) mb_sub_031();
    });
    mb_sub_030();
    Reports::Get().OnProgress(nullptr);
    EXPECT_EQ(SVSampleCount, 2 * kBlockSamples) << "recording with the new server";
    EXPECT_TRUE(Reports::Get().DeviceReports().empty());
  }
}

}  // namespace
}  // namespace mb
