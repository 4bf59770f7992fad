// The client layer's readings of the engine's reports and of the device clocks: message kinds,
// the capture-to-sound latency, the block timer, and the output types by name.
#include <gtest/gtest.h>

#include <cmath>

#include "client/audio_file.h"
#include "client/audio_output.h"
#include "client/engine_message.h"
#include "client/realtime_readout.h"
#include "tests/support/test_support.h"

namespace mb::client {
namespace {

using Kind = EngineMessage::Kind;

TEST(EngineMessages, AreToldApartByTheirTexts) {
  struct Case {
    const char* text;
    Kind kind;
    int level;
    const char* detail;
    const char* reason;
  } cases[] = {
      {"Volume: 85", Kind::kVolume, 85, "", ""},
      {"Volume: x", Kind::kVolume, 0, "", ""},
      // The window's rule, shared by the tool: the prefix anywhere, the number from the ninth
      // character, whole or not at all.
      {"Volume:  +12 ", Kind::kVolume, 12, "", ""},
      {"Volume: 90 Volume", Kind::kVolume, 0, "", ""},
      {"Volume: 12abc", Kind::kVolume, 0, "", ""},
      {"Recorded Volume: 85", Kind::kVolume, 0, "", ""},
      {"volume: 80", Kind::kOther, 0, "", ""},
      {"Capture device lost: USB Mic", Kind::kCaptureLost, 0, "USB Mic", ""},
      {"Playback device lost: Speakers", Kind::kPlaybackLost, 0, "Speakers", ""},
      {"Capture device lost: Mic (USB)", Kind::kCaptureLost, 0, "Mic (USB)", ""},
      {"Capture device unavailable: pulse", Kind::kCaptureUnavailable, 0, "pulse", ""},
      {"Playback device unavailable: ", Kind::kPlaybackUnavailable, 0, "", ""},
      {"Could not start: out of memory", Kind::kStartFailed, 0, "out of memory", ""},
      {"Could not write /tmp/a: b.wav: No space left on device", Kind::kFileWriteFailed, 0, "/tmp/a: b.wav",
       "No space left on device"},
      {"Could not read x.wav: not a 16-bit mono 44100 Hz WAV file", Kind::kFileReadFailed, 0, "x.wav",
       "not a 16-bit mono 44100 Hz WAV file"},
      {"Could not write x.wav", Kind::kFileWriteFailed, 0, "x.wav", ""},
      {"ambiguity (maybe error value overflow) !", Kind::kCalculationWarning, 0, "", ""},
      {"no spectrum found !", Kind::kCalculationWarning, 0, "", ""},
      {"no spectrum found", Kind::kOther, 0, "", ""},
      {"", Kind::kOther, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const EngineMessage m = ClassifyEngineMessage(c.text);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.level, c.level);
    EXPECT_EQ(m.detail, c.detail);
    EXPECT_EQ(m.reason, c.reason);
  }
  EXPECT_TRUE(IsDeviceFailure(Kind::kCaptureLost));
  EXPECT_FALSE(IsDeviceFailure(Kind::kStartFailed));
  EXPECT_FALSE(IsDeviceFailure(Kind::kFileWriteFailed));
  EXPECT_TRUE(IsFileFailure(Kind::kFileReadFailed));
  EXPECT_FALSE(EndsOperation(Kind::kFileWriteFailed)) << "the export's result says the file failed";
}

// A device that could not be opened: the name, then the reason in the parentheses that close
// the text; the name may hold parentheses of its own.
TEST(EngineMessages, SplitAnUnusableDeviceIntoItsNameAndReason) {
  struct Case {
    const char* text;
    Kind kind;
    const char* name;
    const char* reason;
  } cases[] = {
      {"Capture device unavailable: USB Mic (no such device)", Kind::kCaptureUnavailable, "USB Mic", "no such device"},
      {"Playback device unavailable: device 3 (not enough memory)", Kind::kPlaybackUnavailable, "device 3",
       "not enough memory"},
      {"Capture device unavailable: Mic (USB) (the device failed or vanished)", Kind::kCaptureUnavailable, "Mic (USB)",
       "the device failed or vanished"},
      {"Playback device unavailable: HDA (Intel (R)) Out (no such device)", Kind::kPlaybackUnavailable,
       "HDA (Intel (R)) Out", "no such device"},
      {"Capture device unavailable: Mic (a (b) c)", Kind::kCaptureUnavailable, "Mic", "a (b) c"},
      // Nothing that could be the reason: the whole text names the device.
      {"Capture device unavailable: Mic (USB", Kind::kCaptureUnavailable, "Mic (USB", ""},
      {"Capture device unavailable: Mic USB)", Kind::kCaptureUnavailable, "Mic USB)", ""},
      {"Capture device unavailable: (alone)", Kind::kCaptureUnavailable, "(alone)", ""},
      {"Capture device unavailable: Mic(USB)", Kind::kCaptureUnavailable, "Mic(USB)", ""},
      {"Capture device unavailable: )", Kind::kCaptureUnavailable, ")", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const EngineMessage m = ClassifyEngineMessage(c.text);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.detail, c.name);
    EXPECT_EQ(m.reason, c.reason);
  }
}

// Playback sample n is the translation of capture sample n + the captured samples never played.
TEST(CaptureToSound, FollowsTheSampleFromOneClockToTheOther) {
  struct Case {
    wave::DeviceClock capture, playback;
    int64_t unplayed;
    std::optional<double> seconds;
  } cases[] = {
      // Both clocks at the same sample: the time between its entering and its leaving.
      {{44100, 10.0, 0, true}, {44100, 10.5, 0, true}, 0, 0.5},
      // Capture one second ahead: that sample entered a second before the capture reading.
      {{88200, 10.0, 0, true}, {44100, 10.2, 0, true}, 0, 1.2},
      // Half a second of capture never played (the frame mode's cuts and skips): the sample
      // played last is half a second younger.
      {{88200, 10.0, 0, true}, {44100, 10.2, 0, true}, 22050, 0.7},
      {{88200, 10.0, 0, false}, {44100, 10.2, 0, true}, 0, std::nullopt},
      {{88200, 10.0, 0, true}, {0, 0, 0, false}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto seconds = CaptureToSoundSeconds(c.capture, c.playback, c.unplayed);
    ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
    if (seconds) {
      EXPECT_NEAR(*seconds, *c.seconds, 1e-9);
    }
  }
}

TEST(BlockTimer, TimesEachBlockFromItsAnalysisToItsLastRecord) {
  BlockTimer timer;
  double t = 0;
  for (const double took : {0.10, 0.30, 0.20}) {
    timer.Report(0, 100, "MB_SV_GetSpectra", t);
    timer.Report(100, 100, "MB_SV_GetSpectra", t + 0.01);  // later reports of the same block
    timer.Report(57, 100, "MB_FV_Calculate", t + took / 2);
    timer.Report(0, 0, "MB_FV_Play", t + took / 2);          // other threads' reports
    timer.Report(100, 100, "MB_FV_Calculate", t + took);
    t += 1;
  }
  timer.Report(0, 100, "MB_SV_GetSpectra", t);  // a block still in hand
  const BlockTimer::Summary summary = timer.Summarise();
  EXPECT_EQ(summary.blocks, 3);
  EXPECT_NEAR(summary.p50, 0.20, 1e-9);
  EXPECT_NEAR(summary.p99, 0.30, 1e-9);
  EXPECT_EQ(Percentile({}, 0.5), 0);
}

TEST(AudioTypes, FollowTheNameOrTheWord) {
  EXPECT_EQ(AudioTypeOfName("a/b.flac"), AudioType::kFlac);
  EXPECT_EQ(AudioTypeOfName("B.MP3"), AudioType::kMp3);
  EXPECT_EQ(AudioTypeOfName("x.ogg"), AudioType::kOgg);
  EXPECT_EQ(AudioTypeOfName("x.Wav"), AudioType::kWav);
  EXPECT_EQ(AudioTypeOfName("take1encrypted"), AudioType::kWav);  // the engine's scrambled WAV
  EXPECT_EQ(AudioTypeOfName("x.aiff"), std::nullopt);
  EXPECT_EQ(AudioTypeOfName("noextension"), std::nullopt);
  EXPECT_EQ(AudioTypeOfName("dir.flac/x"), std::nullopt);
  EXPECT_EQ(AudioTypeOfWord("FLAC"), AudioType::kFlac);
  EXPECT_EQ(AudioTypeOfWord("aiff"), std::nullopt);
}

// Minutes of sound in every type, read back whole (MP3 adds the encoder's padding).
TEST(AudioTypes, LongSoundsAreWrittenInEveryType) {
  test::TempDir dir;
  std::vector<int16_t> samples(200 * 44100);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(8000 * std::sin(0.03 * static_cast<double>(i)));
  for (const char* name : {"long.flac", "long.ogg", "long.mp3"}) {
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_TRUE(WriteAudioFile(samples, dir.File(name), *AudioTypeOfName(name), error)) << error;
    AudioInput back;
    ASSERT_EQ(ReadAudioFile(dir.File(name), 201 * 44100, back, error), AudioReadStatus::kOk) << error;
    EXPECT_GE(back.samples.size(), samples.size());
    EXPECT_LT(back.samples.size(), samples.size() + 44100);
  }
}

}  // namespace
}  // namespace mb::client
