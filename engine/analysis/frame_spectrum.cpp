/*
 * Builds the index-only tables once, on first use, and hands each frame to the kernel chosen for
 * the running instruction set. A short frame is first zero-padded in the caller's work area, and
 * the kernel writes one half of a record's bands.
 */
#include "engine/analysis/frame_spectrum.h"

#include <algorithm>
#include <cmath>

#include "engine/analysis/frame_kernels.h"
#include "engine/dsp/simd_level.h"

namespace mb {

namespace {

FrameTables BuildTables() {
  FrameTables t{};
  // Gives 11, the number of bits in an index below 2048.
  const int bits = static_cast<int>(std::log10(2048.0) / std::log10(2.0));
  for (int32_t i = 0; i < kFFTSize; ++i) {
    int32_t r = 0;
    int32_t x = i;
    for (int b = 0; b < bits; ++b) {
      // Shifts the low bit of x into r, so i = 6 (00000000110) gives r = 768 (01100000000).
      r = 2 * r + x % 2;
      x /= 2;
    }
    t.bitReverse[i] = r;
  }
  for (int32_t j = 0; j < kFFTSize; ++j) {
    const double c = std::cos((j * 6.283185307179586) / 2047.0);
    t.window[j] = 0.54 - c * 0.46;
  }
  for (int32_t L = 2; L <= kFFTSize; L *= 2) {
    const int32_t h = L / 2;
    // One digit short of 2*pi: the stored databases were made with it.
    const double theta = 6.28318530717958 / L;
    const double s = std::sin(theta * 0.5);
    // alpha is 1 − cos θ, so each step turns (wr, wi) by +θ without calling cos, keeping the
    // recurrence's rounding.
    const double alpha = (s + s) * s;
    const double beta = std::sin(theta);
    double wr = 1.0;
    double wi = 0.0;
    for (int32_t j = 0; j < h; ++j) {
      // For L = 4, h = 2: slots 2 and 3 hold the angles 0 and θ.
      t.twiddleReal[h + j] = wr;
      t.twiddleImag[h + j] = wi;
      const double nextWr = wr - (wi * beta + wr * alpha);
      const double nextWi = wi - (wi * alpha - wr * beta);
      wr = nextWr;
      wi = nextWi;
    }
  }
  return t;
}

}  // namespace

const FrameTables& MB_GetFrameTables() {
  static const FrameTables tables = BuildTables();
  return tables;
}

void MB_GetFrameBands(const int16_t* frame, int32_t available, SpectrumRecord& record, int32_t half,
                      FrameWork& work) {
  const int16_t* samples = frame;
  if (available < kFFTSize) {
    // A negative count copies nothing and zero-fills the whole frame.
    const int32_t copied = std::max(available, 0);
    std::copy_n(frame, copied, work.padded);
    std::fill(work.padded + copied, work.padded + kFFTSize, int16_t{0});
    samples = work.padded;
  }
  // half chooses which of the two halves, kHalfStride values apart, receives the 564 values.
  uint16_t* bands = record.bands + half * kHalfStride;
  MB_ActiveKernels(kFrameKernels).frameBands(samples, bands, work);
  record.bandCount = kBandsPerFrame;
}

void MB_FrameBinPowersForTesting(const FrameWork& work, double power[kBandBins]) {
  MB_ActiveKernels(kFrameKernels).binPowers(work, power);
}

}  // namespace mb
