// Deterministic speech-like stand-ins for a target-voice database and a source voice, made
// without the analysis: band values follow a slowly gliding harmonic comb under a formant
// envelope, so that records close in time look alike, as in a real database.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/spectrum_record.h"

namespace mb::test {

// Band values of one frame at voice position t (seeded variant `voice`), into bands[0 … 563].
void SyntheticFrameBands(int64_t t, uint32_t voice, uint16_t* bands);

// Fills TVSpectra with `records` records (one every 96 samples, in the interleaved order of
// eight build workers), TVFilteredSamples / TVSampleCount with a waveform covering them, and
// sets TVSpectraCount; announces the change as the database exports do.
void FillSyntheticDatabase(int32_t records, uint32_t seed);

// Announces a direct edit of TVSpectra, as the database exports do, so that the next
// calculation rebuilds its search index.
void MarkDatabaseChanged();

// Source records as the source analysis makes them (both halves alike, offsets 2048 j),
// with bands from voice `voice` at scattered positions, so some match closely.
std::vector<SpectrumRecord> SyntheticSourceRecords(int32_t count, uint32_t voice);

}  // namespace mb::test
