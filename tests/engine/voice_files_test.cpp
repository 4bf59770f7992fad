#include "engine/files/voice_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/audio/audio_state.h"
#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/support/engine_reset.h"
#include "tests/support/test_support.h"

namespace mb {
namespace {

using test::AppendRaw;
using test::TempDir;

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

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

class VoiceFiles : public ::testing::Test {
 protected:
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
  EXPECT_EQ(test::ReadBytes(dir_.File("sv")).size(), 20u);
  EXPECT_EQ(test::ReadBytes(dir_.File("fv")).size(), 16u);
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
  EXPECT_EQ(test::ReadBytes(dir_.File("sv")).size(), 20u + 10000u);

  std::fill_n(SVSamples, 5000, int16_t{0});
  SVSampleCount = 0;
  char16_t text[1024];
  ASSERT_TRUE(mb_sub_006(Path("sv").c_str(), text));
  EXPECT_EQ(SVSampleCount, 5000);
  EXPECT_EQ(SVSamples[4999], 2499);

  EXPECT_FALSE(mb_sub_006(Path("fv").c_str(), text));
  EXPECT_FALSE(mb_sub_055(Path("sv").c_str()));
  EXPECT_EQ(SVSampleCount, 5000);
  EXPECT_EQ(FVSampleCount, 5000);

  int32_t count = 0;
  ASSERT_TRUE(MB_FV_ReadMBFVFile(FVFileSamples, count, kFVFileCapacity, dir_.File("fv")));
  EXPECT_EQ(count, 5000);
  EXPECT_EQ(FVFileSamples[0], -2500);
}

TEST_F(VoiceFiles, SourceFileTextFromAnotherProgramIsRead) {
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
  EXPECT_FALSE(mb_sub_036(u"/dev/full", nullptr));
  EXPECT_FALSE(mb_sub_056(u"/dev/full"));
  EXPECT_FALSE(mb_sub_056(test::U16(dir_.path().string()).c_str()));
}

}  // namespace
}  // namespace mb
