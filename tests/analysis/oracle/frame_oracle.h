// The frame analysis exactly as its steps read, one operation after another: the reference the
// engine's vectorised kernels are compared with, bit for bit.
#pragma once

#include <cstdint>

#include "engine/core/spectrum_record.h"

namespace mb::oracle {

struct FrameWork {
  FrameWork();
  int32_t bitReverse[2048];
  double inReal[2048];
  double inImag[2048];
  double outReal[2048];
  double outImag[2048];
};

void BuildBitReverseTable(int32_t table[2048]);

// 2048-point complex transform: bit-reversed copy, eleven radix-2 stages with twiddles made
// by each group's recurrence.
void FFT(const int32_t table[2048], const double* inReal, const double* inImag, double* outReal,
         double* outImag);

void GetFrameBands(const int16_t* frame, int32_t available, SpectrumRecord& record, int32_t half,
                   FrameWork& work);

}  // namespace mb::oracle
