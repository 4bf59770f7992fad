// The imitation calculation: match every source record against the target-voice database
// (through the eight synthesis workers) and splice the chosen stretches of target voice.
// Must not run twice at once: there is one set of workers and one set of scratch buffers.
#pragma once

#include <cstdint>

#include "engine/core/spectrum_record.h"

namespace mb {

// Translates `n` source records of `source` (L samples, at most 5,125,000) into `output` (at
// most 5,120,000 samples); outputLength receives the number written. Reports
// "MB_FV_Calculate" percentages (a single record reports 100) and the messages
// "ambiguity (maybe error value overflow) !" and "no spectrum found !". When a synthesis
// worker cannot be created the calculation reports it and returns at once with nothing written.
void MB_FV_Calculate(const int16_t* source, int32_t L, const SpectrumRecord* records, int32_t n,
                     int16_t* output, int32_t& outputLength);

// Makes the search index current for the database in TVSpectra: built once per database (a
// load or build gives a new one), so a run that calls this before its devices open finds it
// ready at its first block. Not while a calculation runs.
void MB_FV_PrepareSearch();

// MB_FV_Calculate without its final normalisation: the real-time frames level their output
// over a longer stretch than one call.
void MB_FV_MatchAndSplice(const int16_t* source, int32_t L, const SpectrumRecord* records,
                          int32_t n, int16_t* output, int32_t& outputLength);

// Levels `count` samples of `source` in place (kSVMinimumPeak), analyses them into SVSpectra
// and translates them into `output`, continuing from the joining state: the work of mb_sub_011
// and of each real-time block.
void MB_FV_TranslateSamples(int16_t* source, int32_t count, int16_t* output,
                            int32_t& outputLength);

// mb_sub_011: translate SVSamples into FVSamples from a fresh joining state.
void MB_FV_Translate();

// mb_sub_076: copy the eight equaliser gains (checked by the calculation, not here).
void MB_FV_SetEQGains(const double* gains);

}  // namespace mb
