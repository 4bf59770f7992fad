// The whole translation (mb_sub_011) on a database built by the engine from a speech-like
// voice, against the oracle fed with the same levelled source and its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/analysis/level.h"
#include "engine/analysis/source_analysis.h"
#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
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
    const std::vector<int16_t> voice = test::SyntheticWaveform(6 * 44100, seed);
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
};

TEST_F(Translate, EqualsTheReferenceWithAndWithoutEqualiser) {
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const double window[8] = {0.25, 0.3325, 0.442225, 1.0, 2.5, 1.33, 0.7, 3.9};
  for (uint32_t seed : {3u, 4u}) {
    std::vector<int16_t> source = test::SyntheticWaveform(40 * 2048 + 900, seed);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int16_t>(source[i] / (seed + 1));
    ExpectTranslationEqualsReference(source, flat);
    ExpectTranslationEqualsReference(source, window);
  }
}

// The same record count from another voice: the search must not use what it knew of the
// first database.
TEST_F(Translate, ARebuiltDatabaseIsSearchedAnew) {
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const std::vector<int16_t> source = test::SyntheticWaveform(12 * 2048, 8);
  ExpectTranslationEqualsReference(source, flat);
  const int32_t records = TVSpectraCount;
  BuildDatabase(22);
  ASSERT_EQ(TVSpectraCount, records);
  ExpectTranslationEqualsReference(source, flat);
}

}  // namespace
}  // namespace mb
