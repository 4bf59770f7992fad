// The noise gate on synthetic capture: room noise below the threshold, voiced bursts above it
// with quiet tails, and the same stream cut into blocks of many sizes.
#include "engine/audio/noise_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace mb {
namespace {

using Samples = std::vector<int16_t>;
constexpr int32_t kRate = 44100;
constexpr int32_t kLookahead = NoiseGate::kLookahead;

// Samples spread evenly within ±`db` dBFS (never beyond it), from `seed`.
Samples NoiseAt(double db, int32_t count, uint32_t seed) {
  const int32_t peak = static_cast<int32_t>(32768.0 * std::pow(10.0, db / 20.0));
  Samples out(static_cast<size_t>(count));
  for (int16_t& s : out) {
    seed = seed * 1664525u + 1013904223u;
    s = static_cast<int16_t>(static_cast<int32_t>(seed >> 8) % (peak + 1) *
                             ((seed >> 31) != 0 ? 1 : -1));
  }
  return out;
}

// A voiced sound peaking at `db` dBFS: a 140 Hz pulse with three harmonics, rising over 10 ms
// from silence as a word does.
Samples VoicedAt(double db, int32_t count) {
  const double peak = 32768.0 * std::pow(10.0, db / 20.0);
  Samples out(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const double t = 2.0 * M_PI * 140.0 * i / kRate;
    const double wave = (std::sin(t) + 0.5 * std::sin(2 * t) + 0.25 * std::sin(3 * t)) / 1.6;
    const double attack = std::min(1.0, i / (0.010 * kRate));
    out[static_cast<size_t>(i)] = static_cast<int16_t>(peak * attack * wave);
  }
  return out;
}

Samples Joined(std::initializer_list<Samples> parts) {
  Samples out;
  for (const Samples& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Samples Gated(NoiseGate gate, const Samples& in, int32_t blockSize) {
  Samples out(in.size());
  for (size_t at = 0; at < in.size(); at += static_cast<size_t>(blockSize)) {
    const int32_t n =
        static_cast<int32_t>(std::min(in.size() - at, static_cast<size_t>(blockSize)));
    gate.Process(in.data() + at, out.data() + at, n);
  }
  return out;
}

bool AllZero(const Samples& s, size_t from, size_t to) {
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                     s.begin() + static_cast<std::ptrdiff_t>(to), [](int16_t x) { return x == 0; });
}

TEST(NoiseGate, AcceptsThresholdsFromMinus90To0DbfsOnly) {
  const struct {
    double db;
    bool valid;
  } cases[] = {{-90.0, true},
               {-45.0, true},
               {0.0, true},
               {-90.01, false},
               {0.01, false},
               {-120.0, false},
               {6.0, false},
               {std::numeric_limits<double>::quiet_NaN(), false},
               {-std::numeric_limits<double>::infinity(), false}};
  for (const auto& c : cases) {
    EXPECT_EQ(NoiseGate::ValidThreshold(c.db), c.valid) << c.db;
    EXPECT_EQ(NoiseGate::Make(c.db).has_value(), c.valid) << c.db;
  }
}

TEST(NoiseGate, NoiseBelowTheThresholdBecomesDigitalSilence) {
  const Samples noise = NoiseAt(-55.0, 3 * kRate, 1);
  ASSERT_GT(*std::max_element(noise.begin(), noise.end()), 50)
      << "the fixture's noise is at -55 dBFS";
  EXPECT_TRUE(AllZero(Gated(*NoiseGate::Make(-45.0), noise, 16384), 0, noise.size()));
}

// Room noise, a word at -20 dBFS, a quiet ending between the closing level (-51) and the
// threshold (-45), then a fainter tail shorter than the hold, then noise again. The word and
// both tails come out unchanged (one lookahead later); once the hold and the fade have passed,
// silence, and the quiet ending's level alone does not open the gate again.
TEST(NoiseGate, AWordComesThroughWholeWithItsTailWithinTheHold) {
  const int32_t lead = kRate / 2;
  const Samples word = VoicedAt(-20.0, kRate * 3 / 10);
  const Samples ending = NoiseAt(-48.0, kRate / 10, 2);
  const Samples tail = NoiseAt(-60.0, NoiseGate::kHoldSamples - 120, 3);  // 197 ms
  const Samples in = Joined({NoiseAt(-55.0, lead, 4), word, ending, tail, NoiseAt(-60.0, kRate, 5),
                             NoiseAt(-48.0, kRate / 2, 6), Samples(kLookahead, 0)});
  const Samples out = Gated(*NoiseGate::Make(-45.0), in, 16384);

  const size_t wordStart = static_cast<size_t>(lead);
  const size_t endingEnd = wordStart + word.size() + ending.size();
  const size_t tailEnd = endingEnd + tail.size();
  EXPECT_TRUE(AllZero(out, 0, wordStart)) << "the gate opens only a lookahead before the word";
  for (size_t i = wordStart; i < tailEnd; ++i) {
    ASSERT_EQ(out[i + kLookahead], in[i])
        << "sample " << i - wordStart << " of the word and its tails";
  }
  const size_t closed = endingEnd + NoiseGate::kHoldSamples + NoiseGate::kFadeSamples + kLookahead;
  EXPECT_TRUE(AllZero(out, closed, out.size()))
      << "closed after the hold, and not reopened below the threshold";
}

// The state carries over between calls: any cut into blocks gives the stream one call gives,
// also when a block is gated in place.
TEST(NoiseGate, BlocksOfAnySizeGiveTheSameStreamAsOneCall) {
  const Samples in =
      Joined({NoiseAt(-55.0, 20000, 7), VoicedAt(-20.0, 9000), NoiseAt(-48.0, 3000, 8),
              NoiseAt(-60.0, 12000, 9), VoicedAt(-30.0, 700), NoiseAt(-70.0, 15000, 10),
              VoicedAt(-10.0, 5000), NoiseAt(-55.0, 30000, 11)});
  const NoiseGate gate = *NoiseGate::Make(-45.0);
  const Samples whole = Gated(gate, in, static_cast<int32_t>(in.size()));
  ASSERT_FALSE(AllZero(whole, 0, whole.size()));
  for (const int32_t block : {1, 7, 219, 511, 512, 513, 2048, 8821, 16384}) {
    EXPECT_EQ(Gated(gate, in, block), whole) << "blocks of " << block;
  }
  NoiseGate inPlace = gate;
  Samples buffer = in;
  for (size_t at = 0; at < buffer.size(); at += 2048) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(2048, buffer.size() - at));
    inPlace.Process(buffer.data() + at, buffer.data() + at, n);
  }
  EXPECT_EQ(buffer, whole) << "in place";
  inPlace.Reset();
  EXPECT_EQ(Gated(inPlace, in, 4096), whole) << "after Reset";
}

}  // namespace
}  // namespace mb
