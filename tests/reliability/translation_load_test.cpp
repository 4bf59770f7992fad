// Load: translations of one recording in a row, with changing quality and equaliser, while
// another thread keeps changing both through the exports. Each translation completes with
// every record matched, the same settings still give the same voice afterwards, and memory
// stays flat. Reduced size unless MB_SOAK=full.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/reliability/reliability_support.h"

namespace mb {
namespace {

// Resident growth allowed between the end of the warm-up and the end of the run.
constexpr int64_t kResidentTolerance = 24 << 20;

class Load : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::BuildSmallDatabase(); }
};

TEST_F(Load, TranslationsInARowWhileTheSettingsKeepChanging) {
  const int32_t translations = test::FullSoak() ? 100 : 12;
  const std::vector<int16_t> source = test::SpeechLikeSamples(40 * 2048 + 500, 2, 15000);
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  auto translate = [&](int32_t quality, const double* gains) {
    std::copy(source.begin(), source.end(), SVSamples);
    SVSampleCount = static_cast<int32_t>(source.size());
    mb_sub_010(quality);
    mb_sub_076(gains);
    mb_sub_011();
    return std::vector<int16_t>(FVSamples, FVSamples + FVSampleCount);
  };
  StepRandomState = 0;
  const std::vector<int16_t> reference = translate(3, flat);
  ASSERT_GE(reference.size(), 39u * 2048) << "every record finds a fragment";

  std::atomic<bool> done{false};
  std::thread meddler([&] {
    std::mt19937 random(11);
    while (!done.load()) {
      double gains[8];
      for (double& g : gains) g = std::uniform_real_distribution<double>(0.25, 4.33)(random);
      mb_sub_076(gains);
      mb_sub_010(std::uniform_int_distribution<int32_t>(1, 200)(random));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const int32_t qualities[] = {1, 2, 5, 10, 25};
  int64_t warm = 0;
  for (int32_t t = 0; t < translations; ++t) {
    double gains[8];
    for (int32_t i = 0; i < 8; ++i) gains[i] = 0.25 * (1 + (t + i) % 11);
    EXPECT_EQ(translate(qualities[t % 5], gains).size(), reference.size()) << "translation " << t;
    if (t == 5) warm = test::ResidentBytes();
  }
  done = true;
  meddler.join();
  if (test::kResidentSizeMeaningful) {
    EXPECT_LE(test::ResidentBytes() - warm, kResidentTolerance) << "memory stays flat";
  }

  StepRandomState = 0;
  EXPECT_EQ(translate(3, flat), reference) << "the same settings give the same voice again";
}

}  // namespace
}  // namespace mb
