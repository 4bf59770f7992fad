// The band-distance kernel of every instruction-set level this processor offers (the portable
// one always) against the plain per-band formula, bit for bit.
#include "engine/synthesis/band_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/dsp/simd_level.h"
#include "engine/synthesis/match_context.h"
#include "tests/dsp/simd_levels.h"
#include "tests/support/engine_reset.h"
#include "tests/synthesis/reference_synthesis.h"
#include "tests/synthesis/synthetic_voice.h"

namespace mb {
namespace {

class BandDistance : public ::testing::Test {
 protected:
  // TearDown calls test::ResetEngineState after each test, since the tests here change the level
  // with MB_SetSimdLevelForTesting.
  void TearDown() override { test::ResetEngineState(); }

  // Runs `check` with the kernel the engine chooses at each level.
  template <typename Check>
  static void AtEveryLevel(Check check) {
    for (SimdLevel level : test::SupportedLevels()) {
      MB_SetSimdLevelForTesting(level);
      // SCOPED_TRACE tags any failure inside `check` with the level, since the same expectations
      // run once for each supported level.
      SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level));
      check(MB_DistanceKernel());
    }
  }
};

struct Pair {
  const char* name;
  // Two halves of 600 words each; add fills only the first kBandsPerFrame of each half, so the
  // source's remaining words stay zero from the value-initialization.
  uint16_t source[1200];
  SpectrumRecord target;
};

// Reserved words hold garbage on purpose: no kernel may count them.
SpectrumRecord Blank() {
  SpectrumRecord r;
  // Every word starts as 0xFFFF, so the words past kBandsPerFrame in each half keep that value
  // after Pairs fills the used bands.
  std::fill(std::begin(r.bands), std::end(r.bands), uint16_t{0xFFFF});
  r.bandCount = kBandsPerFrame;
  r.sampleOffset = 0;
  return r;
}

std::vector<Pair> Pairs() {
  std::vector<Pair> pairs;
  std::mt19937 rng(5);
  // Calls each generator with the half h and band k and stores the result at h * 600 + k on both
  // sides; results are cast to uint16_t, so generators may return int.
  auto add = [&](const char* name, auto sourceValue, auto targetValue) {
    Pair p{name, {}, Blank()};
    for (int32_t h = 0; h < 2; ++h) {
      for (int32_t k = 0; k < kBandsPerFrame; ++k) {
        p.source[h * 600 + k] = static_cast<uint16_t>(sourceValue(h, k));
        p.target.bands[h * 600 + k] = static_cast<uint16_t>(targetValue(h, k));
      }
    }
    pairs.push_back(p);
  };
  add("equal", [](int, int k) { return 1000 + k; }, [](int, int k) { return 1000 + k; });
  add("target 10 above", [](int, int k) { return 1000 + 3 * k; },
      [](int, int k) { return 1010 + 3 * k; });
  add("full scale against silence", [](int, int) { return 65535; }, [](int, int) { return 0; });
  add("silence against full scale", [](int, int) { return 0; }, [](int, int) { return 65535; });
  add("square waves", [](int, int k) { return (k / 3) % 2 ? 65535 : 0; },
      [](int, int k) { return (k / 5) % 2 ? 65535 : 0; });
  add("impulse", [](int, int k) { return k == 300 ? 65535 : 0; }, [](int, int) { return 0; });
  // 30000 % 7 is 5, so odd target bands hold 32621 and even ones 32627, against a source of 30000
  // everywhere.
  add("neighbour just cheaper", [](int, int) { return 30000; },
      [](int, int k) { return k % 2 ? 32621 : 32622 + 30000 % 7; });
  add("halves differ", [](int h, int) { return h ? 9000 : 100; }, [](int, int) { return 100; });
  for (int i = 0; i < 6; ++i) {
    std::vector<uint16_t> a(1200), b(1200);
    for (auto& v : a) v = static_cast<uint16_t>(rng());
    // Even i keeps target values below 4000, odd i uses the full 16-bit range; the lambdas capture
    // a and b by reference, which holds because add copies the values before the loop body ends.
    for (auto& v : b) v = static_cast<uint16_t>(rng() % (i % 2 ? 65536 : 4000));
    add("random", [&](int h, int k) { return a[h * 600 + k]; },
        [&](int h, int k) { return b[h * 600 + k]; });
  }
  for (int i = 0; i < 6; ++i) {
    uint16_t s[kBandsPerFrame], t0[kBandsPerFrame], t1[kBandsPerFrame];
    test::SyntheticFrameBands(1000 + 5000 * i, 0, s);
    test::SyntheticFrameBands(1000 + 4700 * i, 1, t0);
    // The target's two halves are frames of voice 1 whose time arguments differ by 512, the source
    // one frame of voice 0, so the halves differ from each other and from the source.
    test::SyntheticFrameBands(1512 + 4700 * i, 1, t1);
    add("speech-like", [&](int, int k) { return s[k]; },
        [&](int h, int k) { return h ? t1[k] : t0[k]; });
  }
  return pairs;
}

// The reference returns a double; its truncation to uint32_t is what the kernels must equal bit
// for bit.
uint32_t ReferenceCost(const Pair& p, double best) {
  return static_cast<uint32_t>(test::ReferenceDistance(p.source, p.target, kBandsPerFrame, 0, best));
}

// The test seam lowers the level for the band distance as for every other kernel.
TEST_F(BandDistance, TheActiveLevelChoosesTheKernel) {
  // Indexed by the level's integer value; the last two levels both expect avx512::Distance.
  const decltype(DistanceKernel::distance) expected[] = {portable::Distance, avx2::Distance,
                                                         avx512::Distance, avx512::Distance};
  for (SimdLevel level : test::SupportedLevels()) {
    MB_SetSimdLevelForTesting(level);
    EXPECT_EQ(MB_DistanceKernel().distance, expected[static_cast<int>(level)])
        << static_cast<int>(level);
  }
}

TEST_F(BandDistance, ExamplesOfTheDistance) {
  // 500 against 510 in every used band of both halves; the expected 5620 is a fixed figure, so
  // every level is pinned to one number and not only to the reference.
  Pair p{"", {}, Blank()};
  for (int32_t h = 0; h < 2; ++h) {
    for (int32_t k = 0; k < kBandsPerFrame; ++k) {
      p.source[h * 600 + k] = 500;
      p.target.bands[h * 600 + k] = 510;
    }
  }
  // Source 1000 at band j against 1001, 1100, 2000 at j − 1, j, j + 1 costs 25.
  Pair one{"", {}, Blank()};
  // fill_n overwrites Blank's 0xFFFF in all 1200 words, reserved ones included, and the source
  // stays zero apart from band 10.
  std::fill_n(one.target.bands, 1200, uint16_t{0});
  one.source[10] = 1000;
  one.target.bands[9] = 1001;
  one.target.bands[10] = 1100;
  one.target.bands[11] = 2000;
  const uint32_t neighbours = ReferenceCost(one, 1e300) - 25;  // bands 9 and 11 against 0 … 2000
  Pair same{"", {}, Blank()};
  // 777 in all 1200 words on both sides, reserved words too, so the expected distance is 0.
  std::fill_n(same.source, 1200, uint16_t{777});
  std::fill_n(same.target.bands, 1200, uint16_t{777});
  AtEveryLevel([&](const DistanceKernel& kernel) {
    EXPECT_EQ(kernel.distance(p.source, p.target.bands, kNoDistance), 5620u);
    EXPECT_EQ(kernel.distance(one.source, one.target.bands, kNoDistance), neighbours + 25);
    EXPECT_EQ(kernel.distance(same.source, same.target.bands, kNoDistance), 0u);
  });
}

TEST_F(BandDistance, KernelsEqualThePlainFormulaAtEveryThreshold) {
  for (const Pair& p : Pairs()) {
    SCOPED_TRACE(p.name);
    const uint32_t exact = ReferenceCost(p, 1e300);
    AtEveryLevel([&](const DistanceKernel& kernel) {
      // Thresholds on both sides of the exact cost: with exact 5620, a threshold of 5621 must give
      // 5620, while 5620, 2810 and 1 need only a result of at least the threshold, which lets a
      // kernel stop early.
      for (uint32_t threshold : {kNoDistance, exact + 1, exact, exact / 2, 1u}) {
        const uint32_t got = kernel.distance(p.source, p.target.bands, threshold);
        if (exact < threshold) {
          EXPECT_EQ(got, exact) << threshold;
        } else {
          EXPECT_GE(got, threshold);
        }
      }
    });
    // The shifted form with the full band count and no shift must give the same exact cost as the
    // kernels.
    EXPECT_EQ(MB_ShiftedDistance(p.source, p.target.bands, kBandsPerFrame, 0, kNoDistance), exact);
  }
}

TEST_F(BandDistance, ShiftedAndShortLayoutsCountOutsideBandsAsZero) {
  struct Case {
    int32_t bandCount;
    int32_t shift;
  } cases[] = {{564, 3}, {564, -2}, {564, 700}, {564, -700}, {100, 1}, {3, 0}, {2, 0}, {600, 0}};
  for (const Pair& p : Pairs()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << p.name << " C=" << c.bandCount << " S=" << c.shift);
      const double reference = test::ReferenceDistance(p.source, p.target, c.bandCount, c.shift, 1e300);
      EXPECT_EQ(MB_ShiftedDistance(p.source, p.target.bands, c.bandCount, c.shift, kNoDistance),
                static_cast<uint32_t>(reference));
      // Half the exact cost never exceeds the cost, so the result must reach it whether the
      // function stops early or not; a half of 0 is skipped, as a threshold of 0 holds for any
      // result.
      const uint32_t half = static_cast<uint32_t>(reference / 2);
      if (half > 0) {
        EXPECT_GE(MB_ShiftedDistance(p.source, p.target.bands, c.bandCount, c.shift, half), half);
      }
    }
  }
}

}  // namespace
}  // namespace mb
