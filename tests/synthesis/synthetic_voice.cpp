/*
 * Builds deterministic speech-like band frames from a position t and a voice number, and uses them
 * to fill the engine's target database or to make source records. Each band mixes a harmonic comb
 * whose pitch glides sinusoidally, a decaying envelope with a moving formant bump, and noise
 * seeded from t and voice, so equal arguments always give equal bands. FillSyntheticDatabase
 * writes the waveform and records straight into engine globals and then bumps the generation
 * counter, as MarkDatabaseChanged does after direct edits.
 */
#include "tests/synthesis/synthetic_voice.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/engine_state.h"
#include "tests/support/signals.h"

namespace mb::test {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Bands below 512 are single bins; each higher band stands for ten bins and takes their centre,
// e.g. band 513 → 512 + 10 + 4.5 = 526.5.
double BinOf(int32_t band) { return band < 512 ? band : 512 + 10 * (band - 512) + 4.5; }

}  // namespace

void SyntheticFrameBands(int64_t t, uint32_t voice, uint16_t* bands) {
  const double seconds = static_cast<double>(t) / 44100.0;
  const double pitch = (110.0 + 15.0 * voice) * (1.0 + 0.25 * std::sin(kTwoPi * 0.9 * seconds));
  const double spacing = pitch / 21.533203125;
  const double formant = 25.0 + 15.0 * std::sin(kTwoPi * 0.37 * seconds + voice);
  const double loudness = 0.55 + 0.45 * std::sin(kTwoPi * 2.1 * seconds);
  std::minstd_rand noise(static_cast<uint32_t>(t * 7 + voice));
  for (int32_t k = 0; k < kBandsPerFrame; ++k) {
    const double bin = BinOf(k);
    const double nearest = std::round(bin / spacing) * spacing;
    const double comb = std::exp(-(bin - nearest) * (bin - nearest) / 0.8);
    const double envelope =
        30000.0 * loudness * std::exp(-bin / 180.0) * (1.0 + 0.6 * std::exp(-std::pow((bin - formant * 2) / 20.0, 2)));
    const double v = envelope * (0.15 + comb) + static_cast<double>(noise() % 40);
    // Clamped before the cast; v cannot be negative, since the envelope and noise are not.
    bands[k] = static_cast<uint16_t>(std::min(v, 65535.0));
  }
}

void FillSyntheticDatabase(int32_t records, uint32_t seed) {
  const int32_t perWorker = (records + 7) / 8;
  // E.g. 1200 records: perWorker 150, samples = 150 · 8 · 96 + 2560 = 117760.
  const int32_t samples = perWorker * 8 * 96 + 2560;
  const std::vector<int16_t> wave = SpeechLikeSamples(samples, seed);
  std::copy(wave.begin(), wave.end(), TVFilteredSamples);
  TVSampleCount = samples;
  for (int32_t r = 0; r < records; ++r) {
    // Interleaved like the databases of earlier builds, whose eight workers took record
    // numbers as they went: slice r % 8, its (r / 8)-th record. Any order must be searched alike.
    const int32_t offset = ((r % 8) * perWorker + r / 8) * 96;
    SpectrumRecord& record = TVSpectra[r];
    std::fill(std::begin(record.bands), std::end(record.bands), uint16_t{0xBEEF});
    SyntheticFrameBands(offset, seed, record.bands);
    // The second half is the frame 512 samples later; source records instead copy their first
    // half.
    SyntheticFrameBands(offset + 512, seed, record.bands + kHalfStride);
    record.bandCount = kBandsPerFrame;
    record.sampleOffset = offset;
  }
  TVSpectraCount = records;
  MarkDatabaseChanged();
}

void MarkDatabaseChanged() { TVSpectraGeneration.fetch_add(1); }

std::vector<SpectrumRecord> SyntheticSourceRecords(int32_t count, uint32_t voice) {
  std::vector<SpectrumRecord> records(count);
  for (int32_t j = 0; j < count; ++j) {
    SpectrumRecord& record = records[j];
    std::fill(std::begin(record.bands), std::end(record.bands), uint16_t{0});
    SyntheticFrameBands(static_cast<int64_t>(j) * 7919 + 300, voice, record.bands);
    std::copy_n(record.bands, kBandsPerFrame, record.bands + kHalfStride);
    record.bandCount = kBandsPerFrame;
    record.sampleOffset = 2048 * j;
  }
  return records;
}

}  // namespace mb::test
