// Frame spectrum: one 2048-sample frame, Hamming-windowed and transformed, folded into 564
// band values (512 single bins, then 52 bands of 10 bins). Source and target records are
// compared value by value, so every path through here gives identical bits.
#pragma once

#include <cstdint>

#include "engine/core/spectrum_record.h"

namespace mb {

constexpr int32_t kFFTSize = 2048;

// Per-thread scratch of the analysis; one per thread, reused for every frame.
struct FrameWork {
  FrameWork();
  int32_t bitReverse[kFFTSize];
  double inReal[kFFTSize];
  double inImag[kFFTSize];
  double outReal[kFFTSize];
  double outImag[kFFTSize];
};

// The 11-bit mirror image of every index.
void MB_BuildBitReverseTable(int32_t table[kFFTSize]);

// 2048-point complex transform (decimation in time, positive exponent, unscaled).
// Reads the inputs, writes the outputs.
void MB_FFT(const int32_t table[kFFTSize], const double* inReal, const double* inImag,
            double* outReal, double* outImag);

// Analyses the frame at `frame` (samples at and past `available` count as 0) into
// bands[half * 600 …] of `record` and sets bandCount. Touches nothing else of the record.
void MB_GetFrameBands(const int16_t* frame, int32_t available, SpectrumRecord& record,
                      int32_t half, FrameWork& work);

}  // namespace mb
