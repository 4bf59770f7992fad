/*
 * Tests MB_WriteWAV and MB_ReadWAV for 16-bit mono 44100 Hz files with a single 44-byte header
 * shape, and the block scrambling used when a name ends in "encrypted". Written files are read
 * back byte by byte, patched through HeaderWith, cut short or given false sizes. These variants
 * check which header fields must hold, how limits and short data are handled, and that a refused
 * read leaves count and buffer alone. Failures must name the file and the reason once, and the
 * engine exports are checked for their buffers and limits.
 */
#include "engine/files/wav_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/support/message_recorder.h"
#include "tests/support/signals.h"
#include "tests/support/test_support.h"

namespace mb {
namespace {

using test::TempDir;

// Every test regenerates the same ramp, so a fresh Ramp(n) is the reference for what was written.
std::vector<int16_t> Ramp(int32_t n) { return test::Ramp(n, -20000, 7); }

// A 44-byte header with one field replaced, followed by `samples` samples.
std::vector<uint8_t> HeaderWith(size_t offset, const std::vector<uint8_t>& field, int32_t samples) {
  // Writes a real file, then overwrites field.size() bytes at offset. Passing {'R'} at offset 0
  // rewrites the tag with itself, which yields an unchanged valid file.
  TempDir dir;
  std::vector<int16_t> v = Ramp(samples);
  EXPECT_TRUE(MB_WriteWAV(v.data(), samples, dir.File("a.wav")));
  std::vector<uint8_t> bytes = test::ReadBytes(dir.File("a.wav"));
  std::memcpy(bytes.data() + offset, field.data(), field.size());
  return bytes;
}

// WAV fields are little-endian, so Le32(48000) gives 0x80, 0xBB, 0x00, 0x00.
std::vector<uint8_t> Le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
std::vector<uint8_t> Le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

TEST(WavFile, WritesTheOneHeaderShapeAndReadsItBack) {
  TempDir dir;
  std::vector<int16_t> v = Ramp(1000);
  ASSERT_TRUE(MB_WriteWAV(v.data(), 1000, dir.File("a.wav")));
  std::vector<uint8_t> bytes = test::ReadBytes(dir.File("a.wav"));
  ASSERT_EQ(bytes.size(), 44u + 2000u);
  // The RIFF size 0x07F4 = 2036, which is the 36 header bytes after that field plus 2000 data
  // bytes. 0xAC44 = 44100 Hz, and 0x015888 = 88200 bytes per second, that is 44100 × 2. Block
  // align is 2 and the sample size is 16 bits. The data size 0x07D0 = 2000.
  const std::vector<uint8_t> expected = {'R', 'I', 'F', 'F', 0xF4, 0x07, 0, 0, 'W', 'A', 'V', 'E',
                                         'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                                         0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0, 16, 0,
                                         'd', 'a', 't', 'a', 0xD0, 0x07, 0, 0};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));

  std::vector<int16_t> back(1000);
  int32_t count = -1;
  ASSERT_TRUE(MB_ReadWAV(back.data(), count, dir.File("a.wav"), 1000));
  EXPECT_EQ(count, 1000);
  EXPECT_EQ(back, v);
}

TEST(WavFile, EmptyBufferLeavesHeaderOnlyFileAndFails) {
  TempDir dir;
  int16_t none = 0;
  // A count of 0 still leaves a written header, yet the call returns false. The exported
  // final-voice save with an empty store fails in the same way.
  EXPECT_FALSE(MB_WriteWAV(&none, 0, dir.File("empty.wav")));
  EXPECT_EQ(test::ReadBytes(dir.File("empty.wav")).size(), 44u);
  FVSampleCount = 0;
  EXPECT_FALSE(mb_sub_075(test::U16(dir.File("fv.wav")).c_str()));
}

TEST(WavFile, ScrambledNameIsTheLastNineLowerCaseCharacters) {
  struct Case {
    const char* path;
    bool scrambled;
  };
  // The match is case-sensitive on the last nine characters. "xencrypted" ends with them,
  // "crypted" has only seven, and a trailing space breaks the match.
  for (Case c : {Case{"voice.encrypted", true}, Case{"encrypted", true}, Case{"xencrypted", true},
                 Case{"voice.Encrypted", false}, Case{"voice.encrypted.wav", false},
                 Case{"voice.encrypted ", false}, Case{"crypted", false}, Case{"", false}}) {
    EXPECT_EQ(MB_IsScrambledName(c.path), c.scrambled) << c.path;
  }
}

TEST(WavFile, OnlyWholeBlocksAreScrambledAndTheCallerBufferIsRestored) {
  TempDir dir;
  // 44099 samples are less than one 44100-sample block, so the file holds them as given. With
  // 44101 samples, the first block is stored in a different order of the same values and the one
  // sample left over is stored plain. Comparing with a fresh Ramp shows the caller's buffer is put
  // back after each write.
  std::vector<int16_t> shortVoice = Ramp(44099);
  ASSERT_TRUE(MB_WriteWAV(shortVoice.data(), 44099, dir.File("short.encrypted")));
  EXPECT_EQ(shortVoice, Ramp(44099));
  std::vector<uint8_t> bytes = test::ReadBytes(dir.File("short.encrypted"));
  EXPECT_EQ(std::memcmp(bytes.data() + 44, shortVoice.data(), 2 * 44099), 0);

  std::vector<int16_t> longVoice = Ramp(44101);
  ASSERT_TRUE(MB_WriteWAV(longVoice.data(), 44101, dir.File("long.encrypted")));
  EXPECT_EQ(longVoice, Ramp(44101));
  bytes = test::ReadBytes(dir.File("long.encrypted"));
  std::vector<int16_t> stored(44101);
  std::memcpy(stored.data(), bytes.data() + 44, 2 * 44101);
  EXPECT_NE(std::memcmp(stored.data(), longVoice.data(), 2 * 44100), 0);
  EXPECT_TRUE(std::is_permutation(stored.begin(), stored.begin() + 44100, longVoice.begin()));
  EXPECT_EQ(stored[44100], longVoice[44100]);
}

TEST(WavFile, ScrambledRoundTripAndBlockSequence) {
  TempDir dir;
  // Seed 1 makes the random samples the same on every run. The vector holds three whole blocks
  // plus 500 samples left over.
  std::mt19937 random(1);
  std::vector<int16_t> v(3 * 44100 + 500);
  for (auto& s : v) s = static_cast<int16_t>(random());
  std::vector<int16_t> original = v;
  ASSERT_TRUE(MB_WriteWAV(v.data(), int32_t(v.size()), dir.File("x.encrypted")));
  std::vector<int16_t> back(v.size());
  int32_t count = 0;
  ASSERT_TRUE(MB_ReadWAV(back.data(), count, dir.File("x.encrypted"), int32_t(v.size())));
  EXPECT_EQ(back, original);

  // Block m always gets the m-th permutation, whatever the total length.
  std::vector<int16_t> index(2 * 44100);
  // Scrambling the first block alone must give the same result as the first block of a two-block
  // scramble.
  std::iota(index.begin(), index.end(), int16_t{0});
  std::vector<int16_t> two = index;
  MB_ScrambleBlocks(two.data(), 2 * 44100, true);
  std::vector<int16_t> one(index.begin(), index.begin() + 44100);
  MB_ScrambleBlocks(one.data(), 44100, true);
  EXPECT_TRUE(std::equal(one.begin(), one.end(), two.begin()));
  EXPECT_FALSE(std::equal(two.begin(), two.begin() + 44100, two.begin() + 44100));
}

TEST(WavFile, LimitsAndPartialScrambledBlocks) {
  TempDir dir;
  std::vector<int16_t> v = Ramp(2 * 44100 + 10);
  ASSERT_TRUE(MB_WriteWAV(v.data(), int32_t(v.size()), dir.File("plain.wav")));
  std::vector<int16_t> back(v.size(), 0);
  int32_t count = 0;
  // A limit of 500 returns exactly 500 samples and leaves back[500] as it was.
  ASSERT_TRUE(MB_ReadWAV(back.data(), count, dir.File("plain.wav"), 500));
  EXPECT_EQ(count, 500);
  EXPECT_TRUE(std::equal(back.begin(), back.begin() + 500, v.begin()));
  EXPECT_EQ(back[500], 0);

  ASSERT_TRUE(MB_WriteWAV(v.data(), int32_t(v.size()), dir.File("s.encrypted")));
  // The limit covers the first block and 1000 samples of the second. The whole first block comes
  // back unscrambled, while the partial second block comes back as stored, which matches the
  // scrambled copy.
  const int32_t limit = 44100 + 1000;
  ASSERT_TRUE(MB_ReadWAV(back.data(), count, dir.File("s.encrypted"), limit));
  EXPECT_EQ(count, limit);
  EXPECT_TRUE(std::equal(back.begin(), back.begin() + 44100, v.begin()));
  std::vector<int16_t> scrambled = v;
  MB_ScrambleBlocks(scrambled.data(), int32_t(scrambled.size()), true);
  EXPECT_TRUE(std::equal(back.begin() + 44100, back.begin() + limit, scrambled.begin() + 44100));

  // A limit of 0 is refused.
  EXPECT_FALSE(MB_ReadWAV(back.data(), count, dir.File("plain.wav"), 0));
}

TEST(WavFile, HeaderFieldsThatMustHoldTheirValue) {
  struct Case {
    const char* name;
    size_t offset;
    std::vector<uint8_t> field;
    bool accepted;
  };
  // Only the RIFF size at offset 4 may be wrong. Every other field must match the written header,
  // and a refusal leaves count at -7.
  const std::vector<Case> cases = {
      {"riff tag", 0, {'R', 'I', 'F', 'X'}, false},
      {"riff size wrong", 4, Le32(12345), true},
      {"form type", 8, {'W', 'A', 'V', 'X'}, false},
      {"fmt tag", 12, {'f', 'm', 't', 'x'}, false},
      {"18-byte fmt chunk", 16, Le32(18), false},
      {"float format", 20, Le16(3), false},
      {"two channels", 22, Le16(2), false},
      {"48000 Hz", 24, Le32(48000), false},
      {"byte rate", 28, Le32(96000), false},
      {"block align", 32, Le16(4), false},
      {"8 bits", 34, Le16(8), false},
      {"data tag", 36, {'L', 'I', 'S', 'T'}, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    test::WriteBytes(dir.File("h.wav"), HeaderWith(c.offset, c.field, 100));
    std::vector<int16_t> back(100);
    int32_t count = -7;
    EXPECT_EQ(MB_ReadWAV(back.data(), count, dir.File("h.wav"), 100), c.accepted) << c.name;
    EXPECT_EQ(count, c.accepted ? 100 : -7) << c.name;
  }
}

TEST(WavFile, BadFilesFailWithoutTouchingTheCount) {
  TempDir dir;
  std::vector<int16_t> buffer(64, 5);
  const std::vector<int16_t> untouched = buffer;
  int32_t count = 3;
  // The cases are a missing file, an empty file, a header cut to 20 bytes, a 1-byte data chunk
  // (less than one sample), a directory and an over-long name. All fail, count stays 3 and the
  // buffer keeps its fives.
  EXPECT_FALSE(MB_ReadWAV(buffer.data(), count, dir.File("missing.wav"), 64));
  test::WriteBytes(dir.File("empty.wav"), {});
  EXPECT_FALSE(MB_ReadWAV(buffer.data(), count, dir.File("empty.wav"), 64));
  std::vector<uint8_t> header = HeaderWith(0, {'R'}, 10);
  header.resize(20);
  test::WriteBytes(dir.File("truncated.wav"), header);
  EXPECT_FALSE(MB_ReadWAV(buffer.data(), count, dir.File("truncated.wav"), 64));
  header = HeaderWith(40, Le32(1), 10);
  test::WriteBytes(dir.File("one-byte.wav"), header);
  EXPECT_FALSE(MB_ReadWAV(buffer.data(), count, dir.File("one-byte.wav"), 64));
  EXPECT_FALSE(MB_ReadWAV(buffer.data(), count, dir.path().string(), 64));
  EXPECT_FALSE(MB_ReadWAV(buffer.data(), count, dir.File(std::string(2000, 'x')), 64));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(buffer, untouched);
}

TEST(WavFile, DataSizeBeyondTheFileGivesWhatTheFileHolds) {
  TempDir dir;
  // 2000 bytes claims ten times the 200 on hand, 0xFFFFFFFF is the largest size, and 201 is one
  // byte over. Each claim gives the 100 samples the file holds and writes nothing past them.
  for (uint32_t claimed : {2000u, 0xFFFFFFFFu, 201u}) {
    test::WriteBytes(dir.File("long.wav"), HeaderWith(40, Le32(claimed), 100));
    std::vector<int16_t> back(1000, 0);
    int32_t count = 0;
    ASSERT_TRUE(MB_ReadWAV(back.data(), count, dir.File("long.wav"), 1000)) << claimed;
    EXPECT_EQ(count, 100) << claimed;
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 100, Ramp(100).begin()));
    EXPECT_EQ(back[100], 0);
  }
}

TEST(WavFile, WriteFailuresReportFalse) {
  TempDir dir;
  std::vector<int16_t> v = Ramp(1000);
  EXPECT_FALSE(MB_WriteWAV(v.data(), 1000, "/dev/full"));
  EXPECT_FALSE(MB_WriteWAV(v.data(), 1000, dir.path().string()));
  EXPECT_FALSE(MB_WriteWAV(v.data(), 1000, dir.File("no/such/folder.wav")));
  // A negative count fails. The scrambled write to an impossible path must still put the caller's
  // buffer back.
  EXPECT_FALSE(MB_WriteWAV(v.data(), -1, dir.File("negative.wav")));
  std::vector<int16_t> s = Ramp(44100);
  EXPECT_FALSE(MB_WriteWAV(s.data(), 44100, "/dev/full/x.encrypted"));
  EXPECT_EQ(s, Ramp(44100));
}

// Each failure tells the file and why, once; a failure that is the caller's tells nothing.
TEST(WavFile, FailuresAreReportedWithTheFileAndTheReason) {
  TempDir dir;
  test::MessageRecorder recorder;
  // 300 characters in one name exceed the common 255-byte limit for a name, which gives "File name
  // too long".
  const std::string tooLong = dir.File(std::string(300, 'x'));
  std::vector<int16_t> v = Ramp(1000);
  // A null reason marks failures caused by the caller's count, and these must say nothing.
  struct Write {
    std::string path;
    int32_t count;
    const char* reason;  // nullptr: no message
  } const writes[] = {
      {"/dev/full", 1000, "No space left on device"},
      {dir.path().string(), 1000, "Is a directory"},
      {dir.File("no/such/folder.wav"), 1000, "No such file or directory"},
      {tooLong, 1000, "File name too long"},
      {dir.File("empty.wav"), 0, nullptr},
      {dir.File("negative.wav"), -1, nullptr},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.path);
    EXPECT_FALSE(MB_WriteWAV(v.data(), w.count, w.path));
    const std::vector<std::string> said = test::MessageRecorder::Take();
    EXPECT_EQ(said, w.reason ? std::vector<std::string>{"Could not write " + w.path + ": " + w.reason}
                             : std::vector<std::string>{});
  }

  // HeaderWith(0, {'R'}, 10) makes a valid 10-sample file, which is then cut to 20 bytes.
  test::WriteBytes(dir.File("short-header.wav"), HeaderWith(0, {'R'}, 10));
  std::vector<uint8_t> bytes = test::ReadBytes(dir.File("short-header.wav"));
  bytes.resize(20);
  test::WriteBytes(dir.File("short-header.wav"), bytes);
  test::WriteBytes(dir.File("stereo.wav"), HeaderWith(22, Le16(2), 10));
  test::WriteBytes(dir.File("one-byte.wav"), HeaderWith(40, Le32(1), 10));
  // Claims 100 data bytes but keeps only the 44-byte header, so there is no sample to read.
  bytes = HeaderWith(40, Le32(100), 10);
  bytes.resize(44);
  test::WriteBytes(dir.File("header-only.wav"), bytes);
  // This valid file fails only through its limit of 0 in the reads below, which is the caller's
  // fault, so nothing is said.
  test::WriteBytes(dir.File("good.wav"), HeaderWith(0, {'R'}, 10));
  constexpr char kNotWav[] = "not a 16-bit mono 44100 Hz WAV file";
  struct Read {
    std::string path;
    int32_t limit;
    const char* reason;
  } const reads[] = {
      {dir.File("missing.wav"), 64, "No such file or directory"},
      {dir.path().string(), 64, "Is a directory"},
      {tooLong, 64, "File name too long"},
      {dir.File("short-header.wav"), 64, kNotWav},
      {dir.File("stereo.wav"), 64, kNotWav},
      {dir.File("one-byte.wav"), 64, "it holds no sound"},
      {dir.File("header-only.wav"), 64, "it holds no sound"},
      {dir.File("good.wav"), 0, nullptr},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.path);
    std::vector<int16_t> buffer(64);
    int32_t count = 0;
    EXPECT_FALSE(MB_ReadWAV(buffer.data(), count, r.path, r.limit));
    const std::vector<std::string> said = test::MessageRecorder::Take();
    EXPECT_EQ(said, r.reason ? std::vector<std::string>{"Could not read " + r.path + ": " + r.reason}
                             : std::vector<std::string>{});
  }
  std::vector<int16_t> buffer(64);
  int32_t count = 0;
  ASSERT_TRUE(MB_ReadWAV(buffer.data(), count, dir.File("good.wav"), 64));
  EXPECT_TRUE(test::MessageRecorder::Take().empty()) << "success says nothing";
}

TEST(WavFile, ExportsUseTheirBuffersAndLimits) {
  TempDir dir;
  mb_sub_001(nullptr, nullptr);
  std::vector<int16_t> v = Ramp(3000);
  const std::u16string path = test::U16(dir.File("x.wav"));
  // mb_sub_090 writes, mb_sub_091 reads up to a limit, mb_sub_093 loads the file into TVSamples,
  // and mb_sub_075 saves FVSamples. The 6044 bytes are 44 plus 2 per sample.
  ASSERT_TRUE(mb_sub_090(v.data(), 3000, path.c_str()));

  std::vector<int16_t> back(3000);
  int32_t count = 0;
  ASSERT_TRUE(mb_sub_091(back.data(), &count, path.c_str(), 2000));
  EXPECT_EQ(count, 2000);

  ASSERT_TRUE(mb_sub_093(path.c_str()));
  EXPECT_EQ(TVSampleCount, 3000);
  EXPECT_TRUE(std::equal(v.begin(), v.end(), TVSamples));

  std::copy(v.begin(), v.end(), FVSamples);
  FVSampleCount = 3000;
  const std::u16string out = test::U16(dir.File("fv.wav"));
  ASSERT_TRUE(mb_sub_075(out.c_str()));
  EXPECT_EQ(test::ReadBytes(dir.File("fv.wav")).size(), 44u + 6000u);
  EXPECT_FALSE(mb_sub_077(out.c_str()));  // the real-time store is empty
  // Counts set here are cleared, so later tests start empty.
  TVSampleCount = 0;
  FVSampleCount = 0;
}

TEST(WavFile, TargetVoiceReadStopsAtItsLimit) {
  TempDir dir;
  const int32_t limit = 25'598'976;
  // The file holds 1000 samples more than limit. The load stops at limit and keeps that count.
  std::vector<int16_t> v(limit + 1000, 1);
  ASSERT_TRUE(MB_WriteWAV(v.data(), int32_t(v.size()), dir.File("big.wav")));
  ASSERT_TRUE(mb_sub_093(test::U16(dir.File("big.wav")).c_str()));
  EXPECT_EQ(TVSampleCount, limit);
  TVSampleCount = 0;
}

}  // namespace
}  // namespace mb
