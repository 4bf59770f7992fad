// The search bounds: the coded index and the bound kernels (AVX-512 with fine tables, AVX2 with
// coarse ones) against the plain oracle, and the oracle's bounds never above the exact
// distance, on speech-like, random and adversarial records.
#include "engine/synthesis/band_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/synthesis/search_index.h"
#include "engine/synthesis/synthesis_state.h"
#include "engine/synthesis/synthesis_workers.h"
#include "tests/dsp/simd_levels.h"
#include "tests/support/engine_reset.h"
#include "tests/synthesis/reference_bounds.h"
#include "tests/synthesis/reference_synthesis.h"
#include "tests/synthesis/synthetic_voice.h"

namespace mb {
namespace {

using Bands = std::vector<uint16_t>;  // two halves of 600

// A record's halves from two frames' values (bands 0 … 563 each).
SpectrumRecord Record(const Bands& half0, const Bands& half1, int32_t offset) {
  SpectrumRecord r;
  std::fill(std::begin(r.bands), std::end(r.bands), uint16_t{0xBEEF});  // reserved: never read
  std::copy_n(half0.begin(), kBandsPerFrame, r.bands);
  std::copy_n(half1.begin(), kBandsPerFrame, r.bands + kHalfStride);
  r.bandCount = kBandsPerFrame;
  r.sampleOffset = offset;
  return r;
}

Bands Frame(std::mt19937& random, uint32_t ceiling) {
  Bands v(kBandsPerFrame);
  for (uint16_t& x : v) x = static_cast<uint16_t>(random() % (ceiling + 1));
  return v;
}

Bands SpeechLike(int64_t t, uint32_t voice) {
  Bands v(kBandsPerFrame);
  test::SyntheticFrameBands(t, voice, v.data());
  return v;
}

// Frames chosen to break a careless bound: silence, full scale, single spikes, alternating
// extremes (every band's neighbours differ from it as much as they can), values just either
// side of powers of two and of squares.
std::vector<Bands> AdversarialFrames() {
  std::vector<Bands> frames;
  frames.push_back(Bands(kBandsPerFrame, 0));
  frames.push_back(Bands(kBandsPerFrame, 65535));
  for (int32_t spike : {1, 62, 63, 64, 300, 562, 563}) {
    Bands v(kBandsPerFrame, 0);
    v[spike] = 65535;
    frames.push_back(v);
  }
  Bands alternating(kBandsPerFrame);
  for (int32_t k = 0; k < kBandsPerFrame; ++k) alternating[k] = k % 2 ? 65535 : 0;
  frames.push_back(alternating);
  Bands edges(kBandsPerFrame);
  for (int32_t k = 0; k < kBandsPerFrame; ++k) {
    const int64_t square = int64_t{k % 256} * (k % 256);
    edges[k] = static_cast<uint16_t>(std::clamp<int64_t>(square + k % 3 - 1, 0, 65535));
  }
  frames.push_back(edges);
  return frames;
}

// Sources: weighted bands, at most 65407. Each half of a record made from one frame.
std::vector<Bands> Sources() {
  std::mt19937 random(17);
  std::vector<Bands> frames = AdversarialFrames();
  for (int32_t i = 0; i < 4; ++i) frames.push_back(SpeechLike(3000 + 7919 * i, 1));
  frames.push_back(Frame(random, 65535));
  frames.push_back(Frame(random, 3000));
  std::vector<Bands> sources;
  for (size_t f = 0; f < frames.size(); ++f) {
    Bands s(2 * kHalfStride, 0);
    for (int32_t k = 0; k < kBandsPerFrame; ++k) {
      s[k] = std::min<uint16_t>(frames[f][k], 65407);
      // Most sources have two like halves (as the source analysis makes them), some not.
      s[kHalfStride + k] = std::min<uint16_t>(frames[(f % 3 == 0 ? f + 1 : f) % frames.size()][k], 65407);
    }
    sources.push_back(s);
  }
  return sources;
}

// A database of speech-like, random and adversarial records, including records whose
// neighbour bands equal a source band (so that the ×25 terms decide the cost) and records
// past one index block.
class IndexBounds : public testing::Test {
 protected:
  static constexpr int32_t kRecords = 700;

  void SetUp() override {
    test::ResetEngineState();
    std::mt19937 random(5);
    const std::vector<Bands> adversarial = AdversarialFrames();
    const std::vector<Bands> sources = Sources();
    for (int32_t i = 0; i < kRecords; ++i) {
      Bands a, b;
      switch (i % 5) {
        case 0:
        case 1:
          a = SpeechLike(96 * i, 3);
          b = SpeechLike(96 * i + 512, 3);
          break;
        case 2:
          a = Frame(random, i % 2 ? 65535 : 2000);
          b = Frame(random, 65535);
          break;
        case 3:
          a = adversarial[i % adversarial.size()];
          b = adversarial[(i / 5) % adversarial.size()];
          break;
        default: {
          // Each band's neighbours hold the source's value of that band; the band itself is
          // far from it.
          const Bands& s = sources[i % sources.size()];
          a.assign(kBandsPerFrame, 0);
          for (int32_t k = 0; k < kBandsPerFrame; ++k) a[k] = k % 2 ? s[k - 1] : 65535 - s[k];
          b = a;
        }
      }
      TVSpectra[i] = Record(a, b, 96 * i);
    }
    TVSpectraCount = kRecords;
    test::MarkDatabaseChanged();
  }
  void TearDown() override { test::ResetEngineState(); }

  // The index as the first calculation builds it.
  static void RefreshIndex() {
    ASSERT_TRUE(MB_FV_StartWorkers());
    MB_FV_RefreshSearchIndex();
  }
};

TEST_F(IndexBounds, IndexRowsHoldTheCodesOfEveryRecord) {
  if (MB_BlockBoundsKernel() == nullptr) GTEST_SKIP() << "no bound kernel here";
  RefreshIndex();
  ASSERT_TRUE(SearchIndexCoded);
  const int32_t blocks = MB_IndexBlockCount(kRecords);
  ASSERT_EQ(blocks, 2);
  for (int32_t i = 0; i < blocks * kBlockRecords; ++i) {
    const Bands silent(kHalfStride, 0);
    const uint16_t* half = i < kRecords ? TVSpectra[i].bands : silent.data();
    const std::vector<uint32_t> values = test::ReferenceRowValues(half);
    for (int32_t row = 0; row < kIndexRows; ++row) {
      const int32_t expected = test::ReferenceCode(SearchIndexScales[row], values[row]);
      ASSERT_EQ(SearchIndexCodes[i / kBlockRecords][row][i % kBlockRecords], expected)
          << "record " << i << " row " << row;
    }
    if (i < kRecords) {
      ASSERT_EQ(SearchIndexOffsets[i], TVSpectra[i].sampleOffset) << i;
    }
  }
  for (int32_t row = 0; row < kIndexRows; ++row) {
    const CodeScale& scale = SearchIndexScales[row];
    EXPECT_EQ(scale.start[0], 0u);
    EXPECT_TRUE(std::is_sorted(std::begin(scale.start), std::end(scale.start))) << row;
  }
}

TEST_F(IndexBounds, KernelBoundsEqualThePlainBound) {
  int32_t kernels = 0;
  for (SimdLevel level : test::SupportedLevels()) {
    MB_SetSimdLevelForTesting(level);
    if (MB_BlockBoundsKernel() == nullptr) continue;
    ++kernels;
    const test::Lookups lookups =
        MB_BlockBoundsKernelIsCoarse() ? test::Lookups::kCoarse : test::Lookups::kFine;
    RefreshIndex();
    MatchContext.matchBandCount = kBandsPerFrame;
    const std::vector<Bands> sources = Sources();
    // Batches of every size up to the largest, so that each source meets other table slots.
    for (size_t first = 0; first < sources.size(); first += kMaxBatch - 3) {
      BatchCount = static_cast<int32_t>(std::min<size_t>(kMaxBatch, sources.size() - first));
      for (int32_t r = 0; r < BatchCount; ++r)
        std::copy(sources[first + r].begin(), sources[first + r].end(), BatchSources[r]);
      MB_FV_BoundBatch(1, 0);
      ASSERT_TRUE(BatchBounded);
      for (int32_t r = 0; r < BatchCount; ++r) {
        const Bands& source = sources[first + r];
        uint64_t larger = 0;
        for (int32_t m = 0; m < 2; ++m) {
          uint64_t sum = 0;
          for (int32_t j = 1; j <= 562; ++j) sum += source[m * kHalfStride + j];
          larger = std::max(larger, sum);
        }
        ASSERT_EQ(BatchScales[r], std::max<uint64_t>(1, larger / 1000)) << first + r;
        const std::vector<uint32_t> expected = test::ReferenceBounds(
            source.data(), TVSpectra, kRecords, SearchIndexScales, BatchScales[r], lookups);
        for (int32_t i = 0; i < kRecords; ++i) {
          ASSERT_EQ(SearchBounds[r][i], expected[i])
              << "level " << static_cast<int>(level) << " source " << first + r << " record " << i;
        }
      }
    }
  }
  if (kernels == 0) GTEST_SKIP() << "no bound kernel here";
}

// Row scales of every shape the index makes (from this database, and from tiny and huge row
// maxima), and every scale s from 1 up: s times the bound, fine or coarse, never exceeds the
// distance.
TEST_F(IndexBounds, BoundsNeverExceedTheDistance) {
  RowMaxima measured{};
  for (int32_t i = 0; i < kRecords; ++i) {
    const std::vector<uint32_t> values = test::ReferenceRowValues(TVSpectra[i].bands);
    for (int32_t row = 0; row < kIndexRows; ++row)
      measured.value[row] = std::max(measured.value[row], values[row]);
  }
  RowMaxima tiny{};
  std::fill(std::begin(tiny.value), std::end(tiny.value), 3u);
  RowMaxima huge{};
  std::fill(std::begin(huge.value), std::end(huge.value), 16u * 65535u);
  const std::vector<Bands> sources = Sources();
  std::vector<std::vector<double>> exact(sources.size(), std::vector<double>(kRecords));
  for (size_t k = 0; k < sources.size(); ++k) {
    for (int32_t i = 0; i < kRecords; ++i)
      exact[k][i] = test::ReferenceDistance(sources[k].data(), TVSpectra[i], kBandsPerFrame, 0, 1e300);
  }
  for (const RowMaxima* maxima : {&measured, &tiny, &huge}) {
    MB_SetIndexScales(maxima, 1);
    for (size_t k = 0; k < sources.size(); ++k) {
      for (uint32_t s : {1u, 7u, MB_BoundScale(sources[k].data())}) {
        for (test::Lookups lookups : {test::Lookups::kFine, test::Lookups::kCoarse}) {
          const std::vector<uint32_t> bounds = test::ReferenceBounds(
              sources[k].data(), TVSpectra, kRecords, SearchIndexScales, s, lookups);
          for (int32_t i = 0; i < kRecords; ++i) {
            ASSERT_LE(s * bounds[i], exact[k][i])
                << "source " << k << " record " << i << " s " << s
                << (lookups == test::Lookups::kCoarse ? " coarse" : " fine");
          }
        }
      }
    }
  }
}

TEST(NextBoundBelow, FindsTheFirstBoundUnderTheLimit) {
  if (MB_BlockBoundsKernel() == nullptr) GTEST_SKIP() << "no bound kernel here";
  std::mt19937 random(3);
  std::vector<uint16_t> bounds(200);
  for (uint16_t& b : bounds) b = static_cast<uint16_t>(100 + random() % 65000);
  bounds[77] = 5;
  bounds[150] = 65535;
  const auto nextBoundBelow = MB_ActiveKernels(kBoundKernels).nextBoundBelow;
  for (int32_t first : {0, 1, 31, 32, 77, 78, 150, 199}) {
    for (int32_t end : {first, first + 1, 78, 151, 200}) {
      if (end < first) continue;
      for (uint64_t limit : {uint64_t{0}, uint64_t{6}, uint64_t{5000}, uint64_t{65535},
                             uint64_t{65536}, uint64_t{1} << 40}) {
        int32_t expected = first;
        while (expected < end && bounds[expected] >= limit) ++expected;
        EXPECT_EQ(nextBoundBelow(bounds.data(), first, end, limit), expected)
            << first << " " << end << " " << limit;
      }
    }
  }
}

TEST(CodeScales, CodesAndTheirLookupBracketEveryValue) {
  for (uint32_t maximum : {0u, 1u, 127u, 4000u, 65535u}) {
    RowMaxima maxima{};
    std::fill(std::begin(maxima.value), std::end(maxima.value), maximum);
    MB_SetIndexScales(&maxima, 1);
    const CodeScale& band = SearchIndexScales[5];
    for (uint32_t v = 0; v < 65536; ++v) {
      const int32_t c = MB_CodeOf(band, v);
      ASSERT_EQ(c, test::ReferenceCode(band, v)) << maximum << " " << v;
      ASSERT_EQ(SearchIndexCodeLookup[5][v], c);
    }
    const CodeScale& group = SearchIndexScales[kLowRow + 2 * 7];
    for (uint32_t v = 0; v < 16 * 65536; v += 7) {
      ASSERT_EQ(SearchIndexCodeLookup[kLowRow + 2 * 7][v / kGroupRowStep],
                test::ReferenceCode(group, v))
          << maximum << " " << v;
    }
  }
}

}  // namespace
}  // namespace mb
