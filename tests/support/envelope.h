// Whether a recording made outside the program follows the speech it was given: the loudness
// of both in 100-ms windows, and how well one follows the other at the best lag.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace mb::test {

constexpr int32_t kEnvelopeWindow = 4410;  // 100 ms

// Root mean square of each 100-ms window.
inline std::vector<double> Envelope(const std::vector<int16_t>& samples) {
  std::vector<double> envelope;
  for (size_t at = 0; at + kEnvelopeWindow <= samples.size(); at += kEnvelopeWindow) {
    double sum = 0;
    for (size_t i = at; i < at + kEnvelopeWindow; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    envelope.push_back(std::sqrt(sum / kEnvelopeWindow));
  }
  return envelope;
}

// Pearson correlation of `a` with `b` from window `lag` on.
inline double Correlation(const std::vector<double>& a, const std::vector<double>& b, size_t lag) {
  const size_t n = std::min(a.size(), b.size() - lag);
  const double meanA = std::accumulate(a.begin(), a.begin() + n, 0.0) / n;
  const double meanB = std::accumulate(b.begin() + lag, b.begin() + lag + n, 0.0) / n;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - meanA) * (b[i + lag] - meanB);
    aa += (a[i] - meanA) * (a[i] - meanA);
    bb += (b[i + lag] - meanB) * (b[i + lag] - meanB);
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The best correlation of `said` with a later stretch of `recorded` (which starts earlier), -1
// when `recorded` is the shorter.
inline double BestCorrelation(const std::vector<double>& said, const std::vector<double>& recorded) {
  double best = -1;
  for (size_t lag = 0; lag + said.size() <= recorded.size(); ++lag)
    best = std::max(best, Correlation(said, recorded, lag));
  return best;
}

// The samples of a raw 16-bit little-endian recording (parec --raw), after `skipBytes` (44 for
// a plain WAV file's header).
inline std::vector<int16_t> RawSamples(const std::string& path, size_t skipBytes = 0) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  if (bytes.size() <= skipBytes) return {};
  std::vector<int16_t> samples((bytes.size() - skipBytes) / 2);
  std::copy_n(bytes.data() + skipBytes, samples.size() * 2, reinterpret_cast<uint8_t*>(samples.data()));
  return samples;
}

}  // namespace mb::test
