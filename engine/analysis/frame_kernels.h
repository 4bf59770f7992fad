// The frame-band kernel, built once per instruction set (see frame_kernel.inc). Each takes a
// whole frame of 2048 samples and writes its 564 band values; BinPowers then gives the powers
// of bins 0 … 1031 it folded.
#pragma once

#include <cstdint>

#include "engine/analysis/frame_spectrum.h"
#include "engine/dsp/simd_level.h"

namespace mb {

#define MB_DECLARE_FRAME_KERNEL(isa)                                       \
  namespace isa {                                                          \
  void FrameBands(const int16_t* frame, uint16_t* bands, FrameWork& work); \
  void BinPowers(const FrameWork& work, double* power);                    \
  }
MB_DECLARE_FRAME_KERNEL(portable)
MB_DECLARE_FRAME_KERNEL(avx2)
MB_DECLARE_FRAME_KERNEL(avx512)
#undef MB_DECLARE_FRAME_KERNEL

struct FrameKernels {
  void (*frameBands)(const int16_t* frame, uint16_t* bands, FrameWork& work);
  void (*binPowers)(const FrameWork& work, double* power);
};
inline constexpr KernelTable<FrameKernels> kFrameKernels = {{
    {portable::FrameBands, portable::BinPowers},
    {avx2::FrameBands, avx2::BinPowers},
    {avx512::FrameBands, avx512::BinPowers},
    {avx512::FrameBands, avx512::BinPowers},
}};

}  // namespace mb
