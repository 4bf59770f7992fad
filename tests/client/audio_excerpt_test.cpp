// The start of a file that is longer than the limit: cut there, decoded exactly as a file of
// that length would be.
#include "client/audio_excerpt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/wav_files.h"

namespace mb::client {
namespace {

// A chord that changes over the seconds, so that a wrong offset shows.
double Signal(double t) { return 0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * (300 + 100 * t) * t); }

TEST(AudioExcerpt, ALongerFileIsCutAtTheLimitAndDecodedAsItsStart) {
  test::TempDir dir;
  constexpr int32_t kLimit = 44100;  // one second
  std::vector<int16_t> mono(3 * 44100);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<int16_t>(32767 * Signal(i / 44100.0));
  test::WriteWavFile(dir.File("mono.wav"), 44100, 1, mono);
  std::vector<float> stereo(2 * 3 * 48000);
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<float>(Signal(i / 2 / 48000.0) * (i % 2 ? 0.5 : 1));
  test::WriteWavFile(dir.File("stereo.wav"), 48000, 2, stereo);
  test::WriteWavFile(dir.File("short.wav"), 44100, 1, std::vector<int16_t>(mono.begin(), mono.begin() + kLimit / 2));

  struct Case {
    const char* name;
    bool cut;
    double seconds;
    size_t count;
  } const cases[] = {{"mono.wav", true, 3.0, kLimit}, {"stereo.wav", true, 3.0, kLimit}, {"short.wav", false, 0.5, kLimit / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioInput start, whole;
    bool cut = !c.cut;
    std::string error;
    ASSERT_EQ(ReadAudioFileStart(dir.File(c.name), kLimit, start, cut, error), AudioReadStatus::kOk) << error;
    EXPECT_EQ(cut, c.cut);
    EXPECT_DOUBLE_EQ(start.inputSeconds, c.seconds);
    ASSERT_EQ(start.samples.size(), c.count);
    ASSERT_EQ(ReadAudioFile(dir.File(c.name), 10 * kLimit, whole, error), AudioReadStatus::kOk) << error;
    // The same samples as the whole file's start; after a rate conversion, up to the last few
    // milliseconds, where the converter met the end of the excerpt instead of more sound.
    const size_t compared = c.name == std::string("stereo.wav") ? c.count - 256 : c.count;
    EXPECT_TRUE(std::equal(start.samples.begin(), start.samples.begin() + compared, whole.samples.begin()));
  }
}

TEST(AudioExcerpt, FilesThatCannotBeReadAreRefusedAsBefore) {
  test::TempDir dir;
  test::WriteBytes(dir.File("noise.wav"), {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
  for (const std::string& path : {dir.File("missing.wav"), dir.File("noise.wav")}) {
    AudioInput input;
    bool cut = true;
    std::string error;
    EXPECT_EQ(ReadAudioFileStart(path, 44100, input, cut, error), AudioReadStatus::kUnreadable);
    EXPECT_FALSE(cut);
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace mb::client
