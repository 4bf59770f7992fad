// The imitation calculation against the plain step-by-step oracle, and its fixed behaviours.
#include "engine/synthesis/calculate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/synthesis/band_bounds.h"
#include "engine/synthesis/equaliser.h"
#include "engine/synthesis/fragment.h"
#include "engine/synthesis/synthesis_state.h"
#include "tests/dsp/simd_levels.h"
#include "tests/support/engine_reset.h"
#include "tests/support/signals.h"
#include "tests/synthesis/reference_synthesis.h"
#include "tests/synthesis/synthetic_voice.h"

namespace mb {
namespace {

std::vector<std::string> gMessages;
std::vector<int32_t> gPercentages;
int32_t gStopAfter = -1;  // request a stop when this percentage is reported

void OnMessage(const char* text) { gMessages.emplace_back(text); }
void OnProgress(int32_t done, int32_t total, const char* tag) {
  EXPECT_EQ(total, 100);
  EXPECT_STREQ(tag, "MB_FV_Calculate");
  gPercentages.push_back(done);
  if (done == gStopAfter) mb_sub_040();
}

class Calculate : public testing::Test {
 protected:
  void SetUp() override {
    test::ResetEngineState();
    mb_sub_001(OnMessage, OnProgress);
    gMessages.clear();
    gPercentages.clear();
    gStopAfter = -1;
  }

  // Runs engine and oracle on the same input from the same joining state, quality and stride
  // generator state; both must agree on every sample, message and percentage.
  void ExpectSameAsReference(const std::vector<int16_t>& source,
                             const std::vector<SpectrumRecord>& records, const double* gains,
                             test::ReferenceState& reference) {
    mb_sub_076(gains);
    mb_sub_010(reference.quality);
    std::copy_n(gains, 8, reference.gains);
    std::copy_n(reference.previousTail, 512, PreviousTail);
    LastMatchIndex = reference.lastMatchIndex;
    StepRandomState = reference.stepState;
    gMessages.clear();
    gPercentages.clear();
    std::vector<int16_t> output(kOutputLimit);
    int32_t length = -1;
    MB_FV_Calculate(source.data(), static_cast<int32_t>(source.size()), records.data(),
                    static_cast<int32_t>(records.size()), output.data(), length);
    const test::ReferenceOutcome expected =
        test::ReferenceCalculate(source.data(), static_cast<int32_t>(source.size()),
                                 records.data(), static_cast<int32_t>(records.size()), reference);
    ASSERT_EQ(length, static_cast<int32_t>(expected.output.size()));
    output.resize(length);
    EXPECT_TRUE(output == expected.output);
    EXPECT_EQ(gMessages, expected.messages);
    EXPECT_EQ(gPercentages, expected.percentages);
    EXPECT_EQ(LastMatchIndex, reference.lastMatchIndex);
    EXPECT_TRUE(std::equal(PreviousTail, PreviousTail + 512, reference.previousTail));
    EXPECT_EQ(StepRandomState.load(), reference.stepState);
  }

  // Runs `check` at every instruction-set level this processor offers.
  template <typename Check>
  static void AtEveryLevel(Check check) {
    for (SimdLevel level : test::SupportedLevels()) {
      MB_SetSimdLevelForTesting(level);
      SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level));
      check();
    }
    MB_SetSimdLevelForTesting(MB_SupportedSimdLevel());
  }
};

TEST_F(Calculate, QualityOneEqualsTheReferenceSampleForSample) {
  test::FillSyntheticDatabase(3000, 11);
  // Ties inside a slice and across workers.
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(14, 11);
  for (int32_t r : {900, 2000, 2400}) std::copy_n(records[5].bands, 1200, TVSpectra[r].bands);
  test::MarkDatabaseChanged();
  const std::vector<int16_t> source = test::SpeechLikeSamples(14 * 2048 + 700, 4);
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const double shaped[8] = {0.25, 2.5, 1.33, 0.7, 4.0, 9.99, 0.01, 3.1};
  const double repaired[8] = {10.0, 0.0, 1.5, -1, 2, 0.5, 9.991, 0.009};
  AtEveryLevel([&] {
    for (const double* gains : {flat, shaped, repaired}) {
      test::ReferenceState reference;
      ExpectSameAsReference(source, records, gains, reference);
      if (gains == flat) {
        EXPECT_FALSE(gMessages.empty());  // the tied exact matches
      }
      // A second call continues from the joining state, as real-time blocks do.
      ExpectSameAsReference(source, records, gains, reference);
    }
    // Every level with a bound kernel (AVX2 and AVX-512) searched with bounds.
    EXPECT_EQ(BatchBounded, MB_BlockBoundsKernel() != nullptr);
  });
}

// At Q > 1 the candidates follow the stride generator: the same records, from the same state,
// in every batch, on both sides of the quality from which no bounds are made.
TEST_F(Calculate, QualitiesAboveOneEqualTheReferenceSampleForSample) {
  test::FillSyntheticDatabase(3000, 12);
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(20, 12);
  const std::vector<int16_t> source = test::SpeechLikeSamples(20 * 2048 + 300, 6);
  const double shaped[8] = {0.5, 1.5, 2.0, 0.8, 1.0, 3.0, 0.2, 1.1};
  AtEveryLevel([&] {
    for (int32_t quality : {2, 10, 15, 16, 25, 200}) {
      SCOPED_TRACE(quality);
      test::ReferenceState reference;
      reference.quality = quality;
      reference.stepState = 12345;
      ExpectSameAsReference(source, records, shaped, reference);
      ExpectSameAsReference(source, records, shaped, reference);
    }
  });
}

// Records tied with the best at a distance above 0, within one worker's slice and across
// workers: the lowest index wins, as in the plain search.
TEST_F(Calculate, TiesAtTheBestDistanceGoToTheLowestIndex) {
  test::FillSyntheticDatabase(3000, 18);
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(12, 18);
  const std::vector<int16_t> source = test::SpeechLikeSamples(12 * 2048, 18);
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  test::ReferenceState first;
  const test::ReferenceOutcome plain = test::ReferenceCalculate(
      source.data(), static_cast<int32_t>(source.size()), records.data(), 12, first);
  // Each winner's bands again at records in its own slice and in others, before and after it.
  for (int32_t winner : plain.matches) {
    if (winner < 0) continue;
    for (int32_t copy : {winner - 40, winner + 40, winner + 1100, winner + 2100}) {
      std::copy_n(TVSpectra[winner].bands, 1200, TVSpectra[copy % 2900 + 50].bands);
    }
  }
  test::MarkDatabaseChanged();
  AtEveryLevel([&] {
    for (int32_t quality : {1, 3}) {
      test::ReferenceState reference;
      reference.quality = quality;
      ExpectSameAsReference(source, records, flat, reference);
    }
  });
}

// A database replaced in place, with the same record count, is searched anew by the next
// calculation once the change is announced (as every database export does).
TEST_F(Calculate, ADatabaseReplacedInPlaceIsSearchedAnew) {
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(4, 13);
  const std::vector<int16_t> source = test::SpeechLikeSamples(4 * 2048, 13);
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  for (uint32_t seed : {13u, 14u, 15u}) {
    test::FillSyntheticDatabase(1500, seed);
    test::ReferenceState reference;
    ExpectSameAsReference(source, records, flat, reference);
  }
}

TEST_F(Calculate, CoarserQualitiesStillMatchEveryRecord) {
  test::FillSyntheticDatabase(3000, 16);
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(6, 16);
  const std::vector<int16_t> source = test::SpeechLikeSamples(6 * 2048, 16);
  for (int32_t quality : {2, 10, 200}) {
    mb_sub_010(quality);
    StepRandomState = 0;
    std::vector<int16_t> output(kOutputLimit);
    int32_t length = -1;
    MB_FV_Calculate(source.data(), 6 * 2048, records.data(), 6, output.data(), length);
    EXPECT_EQ(length, 6 * 2048) << quality;
    EXPECT_GE(LastMatchIndex, 8) << quality;
    EXPECT_NE(StepRandomState.load(), 0u) << quality;  // the strides drew from the generator
  }
}

TEST_F(Calculate, SmallDatabasesAndShortSources) {
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(3, 2);
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  for (int32_t N : {129, 130, 131, 400}) {
    SCOPED_TRACE(N);
    test::FillSyntheticDatabase(N, 2);
    test::ReferenceState reference;
    ExpectSameAsReference(test::SpeechLikeSamples(3 * 2048, 1), records, flat, reference);
    // Source of 2500 samples: one record, no high band (the fragment times 0.65).
    test::ReferenceState shortReference;
    ExpectSameAsReference(test::SpeechLikeSamples(2500, 1),
                          std::vector<SpectrumRecord>(records.begin(), records.begin() + 1),
                          flat, shortReference);
  }
  // N <= 129: no candidate at all; every record says so and nothing is appended.
  test::FillSyntheticDatabase(129, 2);
  std::vector<int16_t> output(kOutputLimit);
  int32_t length = -1;
  gMessages.clear();
  const std::vector<int16_t> source = test::SpeechLikeSamples(3 * 2048, 1);
  MB_FV_Calculate(source.data(), 3 * 2048, records.data(), 3, output.data(), length);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(gMessages, std::vector<std::string>(3, "no spectrum found !"));
}

// Without a database there is no record to take the band count from: whatever the unwritten
// first record holds (fresh memory is not cleared), the calculation comes out the same.
TEST_F(Calculate, WithoutADatabaseStaleMemoryChangesNothing) {
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(3, 2);
  const std::vector<int16_t> source = test::SpeechLikeSamples(3 * 2048, 1);
  struct Outcome {
    int32_t length;
    int32_t matchBandCount;
    std::vector<std::string> messages;
    std::vector<int32_t> percentages;
    bool operator==(const Outcome&) const = default;
  };
  std::vector<Outcome> outcomes;
  for (const uint8_t fill : {uint8_t{0x00}, uint8_t{0xAB}, uint8_t{0x02}}) {
    std::fill_n(reinterpret_cast<uint8_t*>(TVSpectra), sizeof(SpectrumRecord), fill);
    TVSpectraCount = 0;
    test::MarkDatabaseChanged();
    gMessages.clear();
    gPercentages.clear();
    std::vector<int16_t> output(kOutputLimit);
    int32_t length = -1;
    MB_FV_Calculate(source.data(), 3 * 2048, records.data(), 3, output.data(), length);
    outcomes.push_back({length, MatchContext.matchBandCount, gMessages, gPercentages});
  }
  EXPECT_EQ(outcomes[0].length, 0);
  EXPECT_EQ(outcomes[0].messages, std::vector<std::string>(3, "no spectrum found !"));
  EXPECT_EQ(outcomes[0].percentages, (std::vector<int32_t>{0, 50, 100}));
  for (size_t i = 1; i < outcomes.size(); ++i) {
    EXPECT_TRUE(outcomes[i] == outcomes[0])
        << "fill " << i << ": band count " << outcomes[i].matchBandCount << ", not "
        << outcomes[0].matchBandCount;
  }
}

TEST_F(Calculate, PercentagesPerRecordCount) {
  test::FillSyntheticDatabase(600, 5);
  struct Case {
    int32_t n;
    std::vector<int32_t> percentages;
  } cases[] = {{8, {0, 14, 28, 42, 57, 71, 85, 100}}, {1, {100}}, {0, {}}, {-3, {}}};
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(8, 5);
  const std::vector<int16_t> source = test::SpeechLikeSamples(16384, 5);
  for (const Case& c : cases) {
    gPercentages.clear();
    std::vector<int16_t> output(kOutputLimit);
    int32_t length = -1;
    MB_FV_Calculate(source.data(), 16384, records.data(), c.n, output.data(), length);
    EXPECT_EQ(gPercentages, c.percentages) << c.n;
    EXPECT_EQ(length, std::max(c.n, 0) * 2048) << c.n;
  }
}

TEST_F(Calculate, AnExactMatchIsAmbiguousButUsed) {
  test::FillSyntheticDatabase(600, 6);
  std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(1, 6);
  std::copy_n(records[0].bands, 1200, TVSpectra[350].bands);
  test::MarkDatabaseChanged();
  const std::vector<int16_t> source = test::SpeechLikeSamples(4096, 6);
  std::vector<int16_t> output(kOutputLimit);
  int32_t length = -1;
  MB_FV_Calculate(source.data(), 4096, records.data(), 1, output.data(), length);
  EXPECT_EQ(gMessages, std::vector<std::string>{"ambiguity (maybe error value overflow) !"});
  EXPECT_EQ(LastMatchIndex, 350);
  EXPECT_EQ(length, 2048);
}

TEST_F(Calculate, StopEndsAfterTheRecordInHandAndStillNormalises) {
  test::FillSyntheticDatabase(600, 7);
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(10, 7);
  const std::vector<int16_t> source = test::SpeechLikeSamples(10 * 2048, 7);
  mb_sub_040();  // asked before the calculation starts: lost
  gStopAfter = 33;
  std::vector<int16_t> output(kOutputLimit);
  int32_t length = -1;
  MB_FV_Calculate(source.data(), 10 * 2048, records.data(), 10, output.data(), length);
  EXPECT_EQ(length, 4 * 2048);
  int32_t peak = 0;
  for (int32_t i = 0; i < length; ++i) peak = std::max(peak, std::abs(int32_t{output[i]}));
  EXPECT_TRUE(peak == 32000 || peak < 32000 * 2 / 3 + 1) << peak;
}

// A NaN is no gain in range either: it would make the weighted bands undefined.
TEST_F(Calculate, GainsOutOfRangeAreRepairedInPlace) {
  test::FillSyntheticDatabase(300, 8);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double gains[8];
    double repaired[8];
  } cases[] = {
      {{10.0, 0.0, 9.99, 0.01, 2, 0.009, 9.991, 1.5}, {1.0, 1.0, 9.99, 0.01, 2, 1.0, 1.0, 1.5}},
      {{nan, 2, -nan, 0.5, 1, 1, 1, nan}, {1.0, 2, 1.0, 0.5, 1, 1, 1, 1.0}},
  };
  const std::vector<SpectrumRecord> records = test::SyntheticSourceRecords(1, 8);
  const std::vector<int16_t> source = test::SpeechLikeSamples(2048, 8);
  for (const auto& c : cases) {
    mb_sub_076(c.gains);
    std::vector<int16_t> output(kOutputLimit);
    int32_t length;
    MB_FV_Calculate(source.data(), 2048, records.data(), 1, output.data(), length);
    EXPECT_TRUE(std::equal(EQGains, EQGains + 8, c.repaired));
  }
}

TEST(Equaliser, WeightingCoversSevenBinRangesAndTheBandsAbove) {
  SpectrumRecord record{};
  record.bandCount = kBandsPerFrame;
  std::fill_n(record.bands, 1200, uint16_t{30000});
  record.bands[5] = 40000;
  record.bands[600 + 563] = 100;
  record.bands[570] = 1234;  // reserved: not weighted, not copied
  const double gains[8] = {2, 0.5, 1, 1, 1, 1, 0.1, 3};
  uint16_t out[1200];
  MB_FV_WeightRecord(record, gains, out);
  EXPECT_EQ(out[5], 65407);       // 80000 capped
  EXPECT_EQ(out[73], 60000);      // last band of the first gain
  EXPECT_EQ(out[74], 15000);      // first band of the second
  EXPECT_EQ(out[511], 3000);      // gain 7 (index 6) up to band 511
  EXPECT_EQ(out[512], 65407);     // the eighth gain from 512 on
  EXPECT_EQ(out[600 + 563], 300);
  EXPECT_EQ(out[570], 0);
  const double odd[8] = {1.0000001, 1, 1, 1, 1, 1, 1, 1};
  record.bands[7] = 3;
  MB_FV_WeightRecord(record, odd, out);
  EXPECT_EQ(out[7], 3);  // truncated toward zero
}

TEST(Fragment, NearTheEndOfTheTargetVoiceZerosFollow) {
  TVSampleCount = 5000;
  for (int32_t i = 0; i < 5000; ++i) TVFilteredSamples[i] = static_cast<int16_t>(i + 1);
  int16_t fragment[kFragmentSamples];
  MB_FV_CutFragment(4000, fragment);
  EXPECT_EQ(fragment[0], 4001);
  EXPECT_EQ(fragment[999], 5000);
  EXPECT_TRUE(std::all_of(fragment + 1000, fragment + kFragmentSamples, [](int16_t v) { return v == 0; }));
  MB_FV_CutFragment(-10, fragment);  // never read before the voice
  EXPECT_EQ(fragment[9], 0);
  EXPECT_EQ(fragment[10], 1);
}

TEST(Fragment, FirstFragmentFadesInFromSilenceAndTheLimitHolds) {
  std::fill_n(PreviousTail, 512, int16_t{0});
  int16_t fragment[kFragmentSamples];
  std::fill_n(fragment, kFragmentSamples, int16_t{1000});
  fragment[2048] = 7;
  std::vector<int16_t> output(kOutputLimit + 10);
  int32_t length = 0;
  MB_FV_AppendFragment(fragment, output.data(), length);
  EXPECT_EQ(length, 2048);
  EXPECT_EQ(output[0], 0);
  EXPECT_EQ(output[256], 500);
  EXPECT_EQ(output[511], 998);  // 1000 × 511/512 truncated
  EXPECT_EQ(output[512], 1000);
  EXPECT_EQ(PreviousTail[0], 7);
  length = kOutputLimit - 100;
  MB_FV_AppendFragment(fragment, output.data(), length);
  EXPECT_EQ(length, kOutputLimit);
  EXPECT_EQ(PreviousTail[0], 7);
}

TEST(Fragment, MixWeightsAreSinglePrecision) {
  int16_t fragment[kFragmentSamples];
  std::fill_n(fragment, kFragmentSamples, int16_t{20000});
  int16_t high[kFragmentSamples];
  std::fill_n(high, kFragmentSamples, int16_t{-32768});
  high[1] = 32767;
  high[2] = 3;
  MB_FV_MixHighBand(high, 5, fragment);
  // −32768 × 0.35000002f + 20000 × 0.65f in single precision.
  EXPECT_EQ(fragment[0], static_cast<int16_t>(-32768.0f * 0.35000002f + 20000.0f * 0.65f));
  EXPECT_EQ(fragment[1], 24468);  // 11468.45… + 13000, truncated
  EXPECT_EQ(fragment[2], 13001);
  EXPECT_EQ(fragment[5], 13000);  // past `available`: silence
}

TEST(Normalise, PeakBecomes32000ByAtMostOnePointFive) {
  struct Case {
    std::vector<int16_t> in, out;
  } cases[] = {{{32750, -100, 0}, {32000, -97, 0}},
               {{20000, -20000, 3}, {30000, -30000, 4}},
               {{0, 0, 0}, {0, 0, 0}},
               {{-32768, 16384}, {-32000, 16000}}};
  for (Case& c : cases) {
    MB_FV_NormaliseOutput(c.in.data(), static_cast<int32_t>(c.in.size()));
    EXPECT_EQ(c.in, c.out);
  }
}

}  // namespace
}  // namespace mb
