// The whole translation (mb_sub_011) on a database built by the engine from a speech-like
// voice, against the oracle fed with the same levelled source and its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/analysis/level.h"
#include "engine/analysis/source_analysis.h"
#include "engine/core/engine_state.h"
#include "engine/synthesis/calculate.h"
#include "mimicbox/mb_engine.h"
#include "tests/support/signals.h"
#include "tests/support/test_support.h"
#include "tests/synthesis/reference_synthesis.h"
#include "tests/synthesis/synthetic_voice.h"

namespace mb {
namespace {

class Translate : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    mb_sub_001(nullptr, nullptr);
    BuildDatabase(21);
  }

  // Builds the database from 6 s of voice `seed` through the exports.
  static void BuildDatabase(uint32_t seed) {
    const std::vector<int16_t> voice = test::SpeechLikeSamples(6 * 44100, seed);
    std::copy(voice.begin(), voice.end(), TVSamples);
    TVSampleCount = static_cast<int32_t>(voice.size());
    mb_sub_050();
    ASSERT_TRUE(mb_sub_046(true, true));
    ASSERT_GT(TVSpectraCount, 2000);
  }

  // Translates `source` through the export and through the oracle.
  void ExpectTranslationEqualsReference(const std::vector<int16_t>& source, const double* gains) {
    std::copy(source.begin(), source.end(), SVSamples);
    SVSampleCount = static_cast<int32_t>(source.size());
    mb_sub_076(gains);
    mb_sub_010(1);
    mb_sub_011();

    std::vector<int16_t> levelled = source;
    MB_NormaliseLevel(levelled.data(), static_cast<int32_t>(levelled.size()), 5000);
    std::vector<SpectrumRecord> records(kSVSpectraCapacity);
    int32_t count = 0;
    MB_SV_GetSpectra(levelled.data(), static_cast<int32_t>(levelled.size()), records.data(), count);
    test::ReferenceState reference;
    std::copy_n(gains, 8, reference.gains);
    const test::ReferenceOutcome expected = test::ReferenceCalculate(
        levelled.data(), static_cast<int32_t>(levelled.size()), records.data(), count, reference);

    ASSERT_EQ(FVSampleCount, static_cast<int32_t>(expected.output.size()));
    EXPECT_TRUE(std::equal(FVSamples, FVSamples + FVSampleCount, expected.output.begin()));
    EXPECT_TRUE(std::equal(SVSamples, SVSamples + SVSampleCount, levelled.begin()));
  }

  // The translation of `source` at `quality` with flat gains, from a fresh stride generator.
  static std::vector<int16_t> Translation(const std::vector<int16_t>& source, int32_t quality) {
    const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::copy(source.begin(), source.end(), SVSamples);
    SVSampleCount = static_cast<int32_t>(source.size());
    mb_sub_076(flat);
    mb_sub_010(quality);
    StepRandomState.store(0);
    mb_sub_011();
    return std::vector<int16_t>(FVSamples, FVSamples + FVSampleCount);
  }
};

TEST_F(Translate, EqualsTheReferenceWithAndWithoutEqualiser) {
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const double window[8] = {0.25, 0.3325, 0.442225, 1.0, 2.5, 1.33, 0.7, 3.9};
  for (uint32_t seed : {3u, 4u}) {
    std::vector<int16_t> source = test::SpeechLikeSamples(40 * 2048 + 900, seed);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int16_t>(source[i] / (seed + 1));
    ExpectTranslationEqualsReference(source, flat);
    ExpectTranslationEqualsReference(source, window);
  }
}

// Real-time blocks: 16384 samples at a time through the calculation's block entry, the joining
// state and the stride generator carried from block to block, against the oracle fed the same
// levelled blocks and records.
TEST_F(Translate, RealTimeBlocksEqualTheReferenceBlockByBlock) {
  const double gains[8] = {1.2, 0.9, 1.0, 2.0, 0.6, 1.0, 1.4, 0.8};
  const std::vector<int16_t> voice = test::SpeechLikeSamples(5 * 16384, 9);
  for (int32_t quality : {1, 10}) {
    SCOPED_TRACE(quality);
    mb_sub_010(quality);
    mb_sub_076(gains);
    MB_ResetJoiningState();
    StepRandomState = 7;
    test::ReferenceState reference;
    reference.quality = quality;
    reference.stepState = 7;
    std::copy_n(gains, 8, reference.gains);
    for (int32_t b = 0; b < 5; ++b) {
      std::vector<int16_t> block(voice.begin() + b * 16384, voice.begin() + (b + 1) * 16384);
      std::vector<int16_t> levelled = block;
      std::vector<int16_t> output(16384 + 5000);
      int32_t length = 0;
      MB_FV_TranslateSamples(block.data(), 16384, output.data(), length);

      MB_NormaliseLevel(levelled.data(), 16384, 5000);
      std::vector<SpectrumRecord> records(8);
      int32_t count = 0;
      MB_SV_GetSpectra(levelled.data(), 16384, records.data(), count);
      ASSERT_EQ(count, 8);
      const test::ReferenceOutcome expected =
          test::ReferenceCalculate(levelled.data(), 16384, records.data(), count, reference);
      ASSERT_EQ(length, static_cast<int32_t>(expected.output.size())) << "block " << b;
      EXPECT_TRUE(std::equal(expected.output.begin(), expected.output.end(), output.begin()))
          << "block " << b;
      EXPECT_EQ(StepRandomState.load(), reference.stepState);
    }
  }
}

// The search's slices, its ties and its strides follow the records' order, which the build
// fixes: two builds of one voice store the same files and translate alike at any quality.
TEST_F(Translate, TwoBuildsOfOneVoiceStoreTheSameFilesAndTranslateAlike) {
  const test::TempDir dir;
  const std::vector<int16_t> source = test::SpeechLikeSamples(12 * 2048, 8);
  const std::vector<int32_t> qualities = {1, 10};
  std::vector<std::vector<int16_t>> translations[2];
  for (int32_t build = 0; build < 2; ++build) {
    BuildDatabase(21);
    const std::string base = dir.File(std::to_string(build) + ".mbtv");
    ASSERT_TRUE(mb_sub_020(test::U16(base).c_str(), u""));
    for (int32_t quality : qualities) translations[build].push_back(Translation(source, quality));
  }
  for (int32_t part = 0; part < 4; ++part) {
    const std::string suffix = ".mbtv." + std::to_string(part);
    const std::vector<uint8_t> first = test::ReadBytes(dir.File("0" + suffix));
    const std::vector<uint8_t> second = test::ReadBytes(dir.File("1" + suffix));
    ASSERT_EQ(first.size(), second.size()) << "part " << part;
    const auto differ = std::mismatch(first.begin(), first.end(), second.begin()).first;
    EXPECT_TRUE(differ == first.end())
        << "part " << part << " differs at byte " << (differ - first.begin());
  }
  for (size_t q = 0; q < qualities.size(); ++q) {
    EXPECT_GT(translations[0][q].size(), 0u);
    EXPECT_TRUE(translations[0][q] == translations[1][q]) << "quality " << qualities[q];
  }
}

// Earlier builds stored their records in the order the workers happened to make them. Any
// order loads, and is searched exactly as the plain search would search it.
TEST_F(Translate, ADatabaseStoredInAnyRecordOrderLoadsAndTranslates) {
  const test::TempDir dir;
  std::mt19937 shuffle(5);
  std::shuffle(TVSpectra, TVSpectra + TVSpectraCount, shuffle);
  const std::u16string base = test::U16(dir.File("shuffled.mbtv"));
  ASSERT_TRUE(mb_sub_020(base.c_str(), u""));
  mb_sub_050();
  ASSERT_TRUE(mb_sub_002(base.c_str(), u""));
  ASSERT_GT(TVSpectraCount, 2000);
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const std::vector<int16_t> source = test::SpeechLikeSamples(12 * 2048, 8);
  ExpectTranslationEqualsReference(source, flat);
  EXPECT_EQ(FVSampleCount, 12 * 2048);  // every record matched
  BuildDatabase(21);  // the suite's database again, in its own order
}

// The same record count from another voice: the search must not use what it knew of the
// first database.
TEST_F(Translate, ARebuiltDatabaseIsSearchedAnew) {
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const std::vector<int16_t> source = test::SpeechLikeSamples(12 * 2048, 8);
  ExpectTranslationEqualsReference(source, flat);
  const int32_t records = TVSpectraCount;
  BuildDatabase(22);
  ASSERT_EQ(TVSpectraCount, records);
  ExpectTranslationEqualsReference(source, flat);
}

}  // namespace
}  // namespace mb
