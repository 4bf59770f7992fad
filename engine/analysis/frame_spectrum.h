// Frame spectrum: one 2048-sample frame, Hamming-windowed and transformed, folded into 564
// band values (512 single bins, then 52 bands of 10 bins). Source and target records are
// compared value by value, so every path through here gives the same bits as the plain
// recurrence-twiddle transform it is built from.
#pragma once

#include <cstdint>

#include "engine/core/spectrum_record.h"

namespace mb {

constexpr int32_t kFFTSize = 2048;
constexpr int32_t kBandBins = 1032;  // bins 0 … 1031: the last band reaches past bin 1024

// Per-thread scratch of the analysis; one per thread, reused for every frame.
struct FrameWork {
  alignas(64) double re[kFFTSize];
  alignas(64) double im[kFFTSize];
  alignas(64) int16_t padded[kFFTSize];
};

// Values that depend only on the index, computed once with the defining expressions.
struct FrameTables {
  int32_t bitReverse[kFFTSize];  // the 11-bit mirror image of every index
  double window[kFFTSize];       // symmetric Hamming over 2048 points
  // The twiddles of the stage with half-span h (1, 2, … 1024) at h … 2h - 1, made by the
  // stage's recurrence (no per-index sine or cosine), as every group of the stage uses them.
  double twiddleReal[kFFTSize];
  double twiddleImag[kFFTSize];
};
const FrameTables& MB_GetFrameTables();

// Analyses the frame at `frame` (samples at and past `available` count as 0) into
// bands[half * 600 …] of `record` and sets bandCount. Touches nothing else of the record.
// Thread-safe for different records and work areas.
void MB_GetFrameBands(const int16_t* frame, int32_t available, SpectrumRecord& record, int32_t half,
                      FrameWork& work);

// Test seam: the powers im^2 + re^2 of bins 0 … 1031 behind the last MB_GetFrameBands on
// `work` (the bands show only their truncated square roots).
void MB_FrameBinPowersForTesting(const FrameWork& work, double power[kBandBins]);

}  // namespace mb
