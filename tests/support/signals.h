// Deterministic test signals: random, speech-like, ramps and extreme ones (full-scale squares,
// impulses, silence), for the kernels' comparisons with their references and for any test
// that needs a voice.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace mb::test {

struct Signal {
  std::string name;
  std::vector<int16_t> samples;
};

class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  uint32_t Next() { return state_ = state_ * 1664525u + 1013904223u; }
  int16_t Sample() { return static_cast<int16_t>(Next() >> 16); }

 private:
  uint32_t state_;
};

inline std::vector<int16_t> RandomSamples(int32_t n, uint32_t seed) {
  Lcg lcg(seed);
  std::vector<int16_t> s(n);
  for (int16_t& x : s) x = lcg.Sample();
  return s;
}

// Voiced stretches (a drifting pitch with harmonics, the first `amplitude` high), noise bursts
// and pauses, like speech. `seed` chooses the noise.
inline std::vector<int16_t> SpeechLikeSamples(int32_t n, uint32_t seed, double amplitude = 9000.0) {
  Lcg lcg(seed);
  std::vector<int16_t> s(n);
  double phase = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t syllable = (i / 6000) % 5;
    const double envelope = 0.5 - 0.5 * std::cos(2 * M_PI * (i % 6000) / 6000.0);
    const double pitch = 110.0 + 40.0 * std::sin(i * 2e-5) + 15.0 * syllable;
    phase += 2 * M_PI * pitch / 44100.0;
    double v = 0.0;
    if (syllable != 4) {
      for (int h = 1; h <= 12; ++h) v += std::sin(h * phase) * amplitude / h;
    }
    const double noise =
        (static_cast<int32_t>(lcg.Next() >> 20) - 2048) * (syllable == 2 ? 4.0 : 0.4);
    s[i] = static_cast<int16_t>(std::lround(std::clamp(envelope * v + noise, -32768.0, 32767.0)));
  }
  return s;
}

// `first`, `first + step`, … wrapping at 16 bits: every sample tells where it came from.
inline std::vector<int16_t> Ramp(size_t n, int32_t first = 1, int32_t step = 1) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) {
    s[i] = static_cast<int16_t>(first + static_cast<int32_t>(i) * step);
  }
  return s;
}

inline std::vector<int16_t> SquareSamples(int32_t n, int32_t period) {
  std::vector<int16_t> s(n);
  for (int32_t i = 0; i < n; ++i) s[i] = (i % period) < period / 2 ? 32767 : -32768;
  return s;
}

inline std::vector<int16_t> ImpulseSamples(int32_t n, int32_t at, int16_t value) {
  std::vector<int16_t> s(n, 0);
  if (at < n) s[at] = value;
  return s;
}

// One collection of each kind, `n` samples each.
inline std::vector<Signal> ComparisonSignals(int32_t n) {
  std::vector<Signal> signals = {
      {"random", RandomSamples(n, 1)},
      {"speech-like", SpeechLikeSamples(n, 2)},
      {"silence", std::vector<int16_t>(n, 0)},
      {"full-scale square, period 2", SquareSamples(n, 2)},
      {"full-scale square, period 64", SquareSamples(n, 64)},
      {"full-scale square, period 2047", SquareSamples(n, 2047)},
      {"constant -32768", std::vector<int16_t>(n, -32768)},
      {"impulse at 0", ImpulseSamples(n, 0, 32767)},
      {"impulse at 1029", ImpulseSamples(n, 1029, -32768)},
  };
  return signals;
}

}  // namespace mb::test
