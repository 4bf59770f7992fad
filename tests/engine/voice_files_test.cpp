/*
 * Tests saving and loading source-voice and final-voice files through the exported calls, using
 * byte images from VoiceFile for files another program might write. Each file holds six UTF-16
 * units of magic, an int32 sample count and that many int16 samples. Source files then add an
 * int32 text length and that many UTF-16 units. Readers must refuse a bad file before storing
 * anything, and writers report failure as false. Each failure leaves one message naming the file
 * and the reason.
 */
#include "engine/files/voice_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_state.h"
#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/support/engine_reset.h"
#include "tests/support/message_recorder.h"
#include "tests/support/test_support.h"

namespace mb {
namespace {

using test::AppendRaw;
using test::TempDir;

// samplesPresent may differ from n, and unitsPresent from *m, so the image can claim more than it
// holds. Samples are 1, 2, 3 … and text units are 'a', 'b', …. Without m the image ends right
// after the samples.
std::vector<uint8_t> VoiceFile(const char* magic, int32_t n, int32_t samplesPresent,
                               std::optional<int32_t> m = std::nullopt, int32_t unitsPresent = 0) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 6; ++i) AppendRaw(bytes, char16_t(magic[i]));
  AppendRaw(bytes, n);
  for (int32_t i = 0; i < samplesPresent; ++i) AppendRaw(bytes, int16_t(i + 1));
  if (m) {
    AppendRaw(bytes, *m);
    for (int32_t i = 0; i < unitsPresent; ++i) AppendRaw(bytes, char16_t(u'a' + i));
  }
  return bytes;
}

// Takes the vector by value, so the caller's copy stays whole. The "no count" case cuts to 12
// bytes, leaving the magic alone.
std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

class VoiceFiles : public ::testing::Test {
 protected:
  // Every test starts from an initialised engine with no callbacks. TearDown resets all globals,
  // so the counts set here do not reach the next test.
  void SetUp() override { mb_sub_001(nullptr, nullptr); }
  void TearDown() override { test::ResetEngineState(); }
  std::u16string Path(const std::string& name) { return test::U16(dir_.File(name)); }
  TempDir dir_;
};

TEST_F(VoiceFiles, EmptyVoicesHaveTheirMinimalSizeAndReadBack) {
  SVSampleCount = 0;
  FVSampleCount = 0;
  ASSERT_TRUE(mb_sub_036(Path("sv").c_str(), u"ignored"));
  ASSERT_TRUE(mb_sub_056(Path("fv").c_str()));
  // 12 bytes of magic plus the 4-byte count give the final file's 16 bytes. The source file adds a
  // 4-byte text length, and its 20 bytes leave no room for the text passed.
  EXPECT_EQ(test::ReadBytes(dir_.File("sv")).size(), 20u);
  EXPECT_EQ(test::ReadBytes(dir_.File("fv")).size(), 16u);
  // Non-zero counts prove that reading an empty file sets them to 0.
  SVSampleCount = 9;
  FVSampleCount = 9;
  char16_t text[1024];
  EXPECT_TRUE(mb_sub_006(Path("sv").c_str(), text));
  EXPECT_TRUE(mb_sub_055(Path("fv").c_str()));
  EXPECT_EQ(SVSampleCount, 0);
  EXPECT_EQ(FVSampleCount, 0);
}

TEST_F(VoiceFiles, RoundTripAndMagicCrossCheck) {
  for (int32_t i = 0; i < 5000; ++i) SVSamples[i] = int16_t(i - 2500);
  SVSampleCount = 5000;
  std::copy(SVSamples, SVSamples + 5000, FVSamples);
  FVSampleCount = 5000;
  ASSERT_TRUE(mb_sub_036(Path("sv").c_str(), nullptr));
  ASSERT_TRUE(mb_sub_056(Path("fv").c_str()));
  // 20 header bytes plus 2 bytes for each of the 5000 samples.
  EXPECT_EQ(test::ReadBytes(dir_.File("sv")).size(), 20u + 10000u);

  std::fill_n(SVSamples, 5000, int16_t{0});
  SVSampleCount = 0;
  char16_t text[1024];
  ASSERT_TRUE(mb_sub_006(Path("sv").c_str(), text));
  EXPECT_EQ(SVSampleCount, 5000);
  EXPECT_EQ(SVSamples[4999], 2499);

  // Each reader checks the magic, so a file of the other kind is refused and neither count moves.
  EXPECT_FALSE(mb_sub_006(Path("fv").c_str(), text));
  EXPECT_FALSE(mb_sub_055(Path("sv").c_str()));
  EXPECT_EQ(SVSampleCount, 5000);
  EXPECT_EQ(FVSampleCount, 5000);

  int32_t count = 0;
  ASSERT_TRUE(MB_FV_ReadMBFVFile(FVFileSamples, count, kFVFileCapacity, dir_.File("fv")));
  EXPECT_EQ(count, 5000);
  // SVSamples[0] was 0 - 2500, and it was copied into the final voice before saving.
  EXPECT_EQ(FVFileSamples[0], -2500);
}

TEST_F(VoiceFiles, SourceFileTextFromAnotherProgramIsRead) {
  // The image holds the magic, count 3, samples 1 to 3, text length 4 and "abcd". The reader
  // copies the four units and ends them with 0.
  test::WriteBytes(dir_.File("sv"), VoiceFile("MBSV02", 3, 3, 4, 4));
  char16_t text[1024] = {};
  ASSERT_TRUE(mb_sub_006(Path("sv").c_str(), text));
  EXPECT_EQ(SVSampleCount, 3);
  EXPECT_EQ(std::u16string(text, 4), u"abcd");
  EXPECT_EQ(text[4], 0);
}

TEST_F(VoiceFiles, BadFilesAreRefusedBeforeAnythingIsStored) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"truncated magic", std::vector<uint8_t>{'M', 0, 'B', 0}},
      {"fifth unit not 0", VoiceFile("MBSVx2", 2, 2, 0)},
      {"no count", Truncated(VoiceFile("MBSV02", 0, 0), 12)},
      {"negative count", VoiceFile("MBSV02", -1, 0, 0)},
      {"count above capacity", VoiceFile("MBSV02", kSVCapacity + 1, 4, 0)},
      {"fewer samples than claimed", VoiceFile("MBSV02", 100, 40)},
      {"no text length", VoiceFile("MBSV02", 2, 2)},
      {"negative text length", VoiceFile("MBSV02", 2, 2, -5)},
      {"text longer than the buffer", VoiceFile("MBSV02", 2, 2, 1025, 1025)},
      {"shorter text than claimed", VoiceFile("MBSV02", 2, 2, 10, 3)},
  };
  // A sentinel sample, count and text show that no case stores anything, not even partly. The
  // "count above capacity" image holds only 4 samples, so it must be refused on the count alone.
  SVSamples[0] = 77;
  SVSampleCount = 1;
  char16_t text[1024] = {u'z'};
  for (const Case& c : cases) {
    test::WriteBytes(dir_.File("bad"), c.bytes);
    EXPECT_FALSE(mb_sub_006(Path("bad").c_str(), text)) << c.name;
    EXPECT_EQ(SVSampleCount, 1) << c.name;
    EXPECT_EQ(SVSamples[0], 77) << c.name;
    EXPECT_EQ(text[0], u'z') << c.name;
  }
  EXPECT_FALSE(mb_sub_006(Path("missing").c_str(), text));
}

TEST_F(VoiceFiles, FinalVoiceReadersRespectTheirCapacity) {
  // A count one past kFVFileCapacity is refused, and the out-parameter keeps its 5. A file
  // claiming 10 samples with only 9 present is refused too.
  test::WriteBytes(dir_.File("fv"), VoiceFile("MBFV02", kFVFileCapacity + 1, 0));
  int32_t count = 5;
  EXPECT_FALSE(MB_FV_ReadMBFVFile(FVFileSamples, count, kFVFileCapacity, dir_.File("fv")));
  EXPECT_EQ(count, 5);
  test::WriteBytes(dir_.File("fv"), VoiceFile("MBFV02", 10, 9));
  FVSampleCount = 5;
  EXPECT_FALSE(mb_sub_055(Path("fv").c_str()));
  EXPECT_EQ(FVSampleCount, 5);
}

TEST_F(VoiceFiles, WriteFailuresReportFalse) {
  SVSampleCount = 10;
  FVSampleCount = 10;
  // /dev/full opens, but every write to it fails with "No space left on device", so only a checked
  // write reports false. A directory cannot be opened for writing at all.
  EXPECT_FALSE(mb_sub_036(u"/dev/full", nullptr));
  EXPECT_FALSE(mb_sub_056(u"/dev/full"));
  EXPECT_FALSE(mb_sub_056(test::U16(dir_.path().string()).c_str()));
}

TEST_F(VoiceFiles, FailuresAreReportedWithTheFileAndTheReason) {
  test::MessageRecorder recorder;
  SVSampleCount = 10;
  FVSampleCount = 10;
  test::WriteBytes(dir_.File("bad.mbsv"), VoiceFile("MBSVx2", 2, 2, 0));
  test::WriteBytes(dir_.File("short.mbfv"), VoiceFile("MBFV02", 10, 9));
  test::WriteBytes(dir_.File("text.mbsv"), VoiceFile("MBSV02", 2, 2, 3, 3));
  const std::string folder = dir_.path().string();
  char16_t text[1024] = {};
  struct Case {
    const char* what;
    std::function<bool()> call;
    std::string said;  // empty: nothing
  } const cases[] = {
      {"source to a full device", [] { return mb_sub_036(u"/dev/full", nullptr); },
       "Could not write /dev/full: No space left on device"},
      {"final into a folder", [&] { return mb_sub_056(test::U16(folder).c_str()); },
       "Could not write " + folder + ": Is a directory"},
      {"missing source", [&] { return mb_sub_006(Path("missing").c_str(), text); },
       "Could not read " + dir_.File("missing") + ": No such file or directory"},
      {"not a source file", [&] { return mb_sub_006(Path("bad.mbsv").c_str(), text); },
       "Could not read " + dir_.File("bad.mbsv") + ": not a source-voice file, or too long"},
      {"short final file", [&] { return mb_sub_055(Path("short.mbfv").c_str()); },
       "Could not read " + dir_.File("short.mbfv") + ": not a final-voice file, or too long"},
      {"a text without a buffer", [&] { return mb_sub_006(Path("text.mbsv").c_str(), nullptr); }, ""},
  };
  // Each case must leave exactly its own message, or none. Reading a file that has text without a
  // text buffer fails silently.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(test::MessageRecorder::Take(),
              c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
  }
}

}  // namespace
}  // namespace mb
