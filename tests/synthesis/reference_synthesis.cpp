/*
 * Computes, plainly and one record at a time, the synthesis result the engine's calculation is
 * tested against. For each source record, ReferenceCalculate weights the bands by the gains and
 * runs ReferenceWorkerSearch over eight slices of the database, each scoring candidates with
 * ReferenceDistance. It then cuts the winner's fragment from the target voice, mixes in the
 * high-passed source, cross-fades onto the previous tail and finally normalises. ReferenceState
 * carries the gains, quality, last match, tail and generator state, so a second call continues
 * from where the first ended.
 */
#include "tests/synthesis/reference_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/engine_state.h"
#include "engine/dsp/high_pass.h"

namespace mb::test {

namespace {

// Starting best distance; a worker that scores no candidate keeps it and reports index −1.
constexpr double kNoResult = 4.4942328371557893e+307;

// Limits to ±32750, then truncates toward zero.
int16_t Clamp(double v) {
  if (v < -32750.0) v = -32750.0;
  if (v > 32750.0) v = 32750.0;
  return static_cast<int16_t>(v);
}

// Bands outside 0 … bandCount − 1 read as 0, so edge neighbours compare against zero.
int32_t TargetBand(const SpectrumRecord& r, int32_t half, int32_t x, int32_t bandCount) {
  if (x < 0 || x >= bandCount) return 0;
  return r.bands[half * 600 + x];
}

// The step to the next candidate: 1 at Q <= 1, else a random stride from the generator.
int64_t Stride(int32_t quality, uint32_t* state) {
  // Linear congruential step; bits 16 … 30 give r in 0 … 32767. The stride is ⌊2·Q·r / 32767⌋ − 1,
  // at least 1. For example, Q = 10 and r = 16384 give ⌊10.0003⌋ − 1 = 9.
  if (quality <= 1) return 1;
  *state = *state * 214013u + 2531011u;
  const int32_t r = static_cast<int32_t>((*state >> 16) & 32767);
  const int64_t stride = static_cast<int64_t>(std::floor((2.0 * quality * r) / 32767.0)) - 1;
  return stride < 1 ? 1 : stride;
}

}  // namespace

// For each half, each band takes the least of the neighbour differences times 25 and the own
// difference. D is the larger half-sum, and it returns as soon as D ≥ best, since it can only
// grow.
double ReferenceDistance(const uint16_t* sourceBands, const SpectrumRecord& target,
                         int32_t bandCount, int32_t shift, double best) {
  const int32_t C = bandCount;
  const int32_t S = shift;
  double D = 0;
  for (int32_t m = 0; m < 2; ++m) {
    double A = 0;
    for (int32_t j = S + 1; j <= S + C - 2; ++j) {
      const int32_t B = sourceBands[m * 600 + j - S];
      const int32_t a = 25 * std::abs(B - TargetBand(target, m, j - 1, C));
      const int32_t b = std::abs(B - TargetBand(target, m, j, C));
      const int32_t c = 25 * std::abs(B - TargetBand(target, m, j + 1, C));
      A += std::min(a, std::min(b, c));
    }
    D = std::max(D, A);
    if (D >= best) return D;
  }
  return D;
}

void ReferenceWorkerSearch(int32_t worker, const uint16_t* sourceBands, int32_t bandCount,
                           int32_t shift, int32_t lastMatch, double& bestError,
                           int32_t& bestIndex, int32_t quality, uint32_t* stepState) {
  const int32_t N = TVSpectraCount;
  // With N = 3000, worker 0 tries 8 … 365. With N ≤ 129, every slice is empty.
  const int32_t lo = (worker * (N - 1)) / 8 + 8;
  const int32_t hi = ((worker + 1) * (N - 1)) / 8 - 8;
  double best = kNoResult;
  int32_t found = -1;
  for (int64_t h = lo; h < hi; h += Stride(quality, stepState)) {
    // Candidates within 4096 samples of the last match are skipped.
    if (lastMatch >= 0 && lastMatch < N &&
        std::abs(TVSpectra[h].sampleOffset - TVSpectra[lastMatch].sampleOffset) <= 4096)
      continue;
    const double D = ReferenceDistance(sourceBands, TVSpectra[h], bandCount, shift, best);
    // A strict < keeps the lowest index on ties.
    if (D < best) {
      best = D;
      found = static_cast<int32_t>(h);
    }
  }
  bestError = best;
  bestIndex = found;
}

ReferenceOutcome ReferenceCalculate(const int16_t* source, int32_t L,
                                    const SpectrumRecord* records, int32_t n,
                                    ReferenceState& state) {
  ReferenceOutcome out;
  std::vector<int16_t> padded(L + 2000), high(std::max(L + 2000, 5'122'000), 0);
  // Mirrors 1000 samples at each end before high-passing; shorter sources leave the high band
  // zero.
  if (L >= 3000) {
    for (int32_t c = 0; c < 1000; ++c) {
      padded[c] = source[999 - c];
      padded[1000 + L + c] = source[L - 1 - c];
    }
    for (int32_t i = 0; i < L; ++i) padded[1000 + i] = source[i];
    MB_HighPass(padded.data(), L + 2000, high.data(), 5600, nullptr);
  }
  const int32_t N = TVSpectraCount;
  const int32_t C = TVSpectra[0].bandCount;
  int32_t lastReported = -1;
  for (int32_t j = 0; j < n; ++j) {
    // Gains outside 0.01 … 9.99 are reset to 1 before every record.
    for (double& g : state.gains)
      if (g > 9.99 || g < 0.01) g = 1.0;
    uint16_t sourceBands[1200] = {};
    for (int32_t h = 0; h < 2; ++h) {
      for (int32_t k = 0; k < records[j].bandCount; ++k) {
        // Bands 0 … 511 split evenly over seven gains (band 73 → 0, 74 → 1), and the eighth gain
        // covers the rest.
        const double gain = k < 512 ? state.gains[(7 * k) / 512] : state.gains[7];
        double v = gain * records[j].bands[h * 600 + k];
        if (v > 65407.0) v = 65407.0;
        sourceBands[h * 600 + k] = static_cast<uint16_t>(v);
      }
    }
    const int32_t s = records[j].sampleOffset;
    double best = kNoResult;
    int32_t f = -1;
    uint32_t lastWorkerState = state.stepState;
    for (int32_t i = 0; i < 8; ++i) {
      double e;
      int32_t index;
      // Every worker restarts from the same generator state, and the state left by worker 7 is
      // kept.
      lastWorkerState = state.stepState;
      ReferenceWorkerSearch(i, sourceBands, C, state.bandShift, state.lastMatchIndex, e, index,
                            state.quality, &lastWorkerState);
      if (e < best) {
        best = e;
        f = index;
      }
    }
    state.stepState = lastWorkerState;
    // A distance below 1 is an exact match; it is reported but still used.
    if (best < 1.0) out.messages.push_back("ambiguity (maybe error value overflow) !");
    out.matches.push_back(f);
    if (f < 0 || f >= N) {
      out.messages.push_back("no spectrum found !");
    } else {
      int16_t fragment[2560];
      const int32_t t = TVSpectra[f].sampleOffset;
      for (int32_t i = 0; i < 2560; ++i)
        fragment[i] = t + i < TVSampleCount ? TVFilteredSamples[t + i] : 0;
      if (s >= 0 && s < L) {
        for (int32_t i = 0; i < 2560; ++i) {
          const float a = high[1000 + s + i];
          const float b = fragment[i];
          const float x = a * 0.35000002f + b * 0.65f;
          fragment[i] = Clamp(static_cast<double>(x));
        }
      }
      for (int32_t l = 0; l < 512; ++l) {
        if (static_cast<int32_t>(out.output.size()) >= 5'120'000) break;
        // The weight rises by 1/512 per sample, so sample 256 is an even mix.
        const double w = l * 0.001953125;
        out.output.push_back(Clamp(state.previousTail[l] * (1.0 - w) + fragment[l] * (w + 0.0)));
      }
      for (int32_t l = 512; l < 2048; ++l) {
        if (static_cast<int32_t>(out.output.size()) >= 5'120'000) break;
        out.output.push_back(fragment[l]);
      }
      state.lastMatchIndex = f;
      std::copy(fragment + 2048, fragment + 2560, state.previousTail);
    }
    // With n = 8, j = 1 gives 14; a value is reported only when it exceeds the last one.
    const int32_t p = n == 1 ? 100 : (j * 100) / (n - 1);
    if (p > lastReported) {
      out.percentages.push_back(p);
      lastReported = p;
    }
  }
  if (out.output.empty()) return out;
  int32_t peak = 0;
  for (int16_t v : out.output) peak = std::max(peak, std::abs(int32_t{v}));
  // Scales the peak to 32000 but never by more than 1.5; a peak of 20000 gives 1.5.
  const double gain = std::min(1.5, 32000.0 / peak);
  for (int16_t& v : out.output) v = Clamp(v * gain);
  return out;
}

}  // namespace mb::test
