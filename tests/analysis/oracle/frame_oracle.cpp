/*
 * Computes a frame's bands the literal way. The frame is zero-padded past `available`, windowed by
 * 0.54 − 0.46·cos(2πj/2047), put through a 2048-point double-precision radix-2 transform, and each
 * bin's magnitude is divided by 256 and truncated. Bins 0–511 become one band each, and later bins
 * are grouped ten at a time by their maximum. The FrameWork constructor builds the bit-reverse
 * table once, and each GetFrameBands call overwrites the four arrays.
 */
#include "tests/analysis/oracle/frame_oracle.h"

#include <algorithm>
#include <cmath>

namespace mb::oracle {

FrameWork::FrameWork() { BuildBitReverseTable(bitReverse); }

void BuildBitReverseTable(int32_t table[2048]) {
  // This gives 11 bits, so i = 1 maps to 1024 and i = 3 maps to 1536.
  const int bits = static_cast<int>(std::log10(2048.0) / std::log10(2.0));
  for (int32_t i = 0; i < 2048; ++i) {
    int32_t r = 0;
    int32_t x = i;
    for (int b = 0; b < bits; ++b) {
      r = 2 * r + x % 2;
      x /= 2;
    }
    table[i] = r;
  }
}

void FFT(const int32_t table[2048], const double* inReal, const double* inImag, double* outReal,
         double* outImag) {
  for (int32_t i = 0; i < 2048; ++i) {
    outReal[table[i]] = inReal[i];
    outImag[table[i]] = inImag[i];
  }
  for (int32_t L = 2; L <= 2048; L *= 2) {
    const int32_t h = L / 2;
    // One digit short of 2*pi, as the stored databases were made with it.
    const double theta = 6.28318530717958 / L;
    const double s = std::sin(theta * 0.5);
    // Here alpha = 2·sin²(θ/2) = 1 − cos θ and beta = sin θ, so the update below rotates w by θ
    // without calling sin or cos for each pair. Its rounding accumulates along each group, and
    // that rounding is part of what the bit-for-bit comparison checks.
    const double alpha = (s + s) * s;
    const double beta = std::sin(theta);
    for (int32_t g = 0; g < 2048; g += L) {
      double wr = 1.0;
      double wi = 0.0;
      for (int32_t j = 0; j < h; ++j) {
        const int32_t p = g + j;
        const int32_t q = p + h;
        const double tr = outReal[q] * wr - outImag[q] * wi;
        const double ti = outReal[q] * wi + outImag[q] * wr;
        outReal[q] = outReal[p] - tr;
        outImag[q] = outImag[p] - ti;
        outReal[p] = outReal[p] + tr;
        outImag[p] = outImag[p] + ti;
        const double nextWr = wr - (wi * beta + wr * alpha);
        const double nextWi = wi - (wi * alpha - wr * beta);
        wr = nextWr;
        wi = nextWi;
      }
    }
  }
}

void GetFrameBands(const int16_t* frame, int32_t available, SpectrumRecord& record, int32_t half,
                   FrameWork& work) {
  for (int32_t j = 0; j < 2048; ++j) {
    work.inReal[j] = j < available ? static_cast<double>(frame[j]) : 0.0;
    work.inImag[j] = 0.0;
  }
  for (int32_t j = 0; j < 2048; ++j) {
    const double c = std::cos((j * 6.283185307179586) / 2047.0);
    work.inReal[j] = (0.54 - c * 0.46) * work.inReal[j];
  }
  FFT(work.bitReverse, work.inReal, work.inImag, work.outReal, work.outImag);

  auto magnitude = [&work](int32_t k) {
    const double power = work.outImag[k] * work.outImag[k] + work.outReal[k] * work.outReal[k];
    return static_cast<int32_t>(std::sqrt(power) * 0.00390625);
  };
  uint16_t* bands = record.bands + half * 600;
  int32_t n = 0;
  // The last band reaches past bin 1024 into the mirror half (bins 1022 … 1031).
  for (int32_t k = 0; k < 1024;) {
    // This makes 512 one-bin bands, then 52 ten-bin bands starting at 512, 522, …, 1022, for 564
    // bands in all.
    const int32_t width = k < 512 ? 1 : 10;
    int32_t value = 0;
    for (int32_t b = k; b < k + width; ++b) value = std::max(value, magnitude(b));
    bands[n] = static_cast<uint16_t>(std::min(value, 65535));
    ++n;
    k += width;
  }
  record.bandCount = 564;
}

}  // namespace mb::oracle
