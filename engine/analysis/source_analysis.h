// Source-voice analysis: consecutive 2048-sample frames, one SpectrumRecord each (both halves
// hold the same frame). Runs on the caller's thread; reports "MB_SV_GetSpectra".
#pragma once

#include <cstdint>

#include "engine/core/spectrum_record.h"

namespace mb {

// Writes floor(n / 2048) records (at most 5000) and their count.
void MB_SV_GetSpectra(const int16_t* samples, int32_t n, SpectrumRecord* records, int32_t& count);

// mb_sub_008: level SVSamples with kSVMinimumPeak.
void MB_SV_Level();
// mb_sub_009: analyse SVSamples into SVAnalysisSpectra / SVAnalysisCount.
void MB_SV_Analyse();

}  // namespace mb
