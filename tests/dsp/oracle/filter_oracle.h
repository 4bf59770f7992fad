// The two filters exactly as their steps read, design included: the reference the engine's
// vectorised convolutions are compared with, bit for bit.
#pragma once

#include <cstdint>

namespace mb::oracle {

// 50 Hz … 5600 Hz high-pass, 32-bit integer convolution, quotients saturated to 16 bits.
void HighPass(const int16_t* input, int32_t count, int16_t* output, int32_t cutoff);

// 5400 Hz low-pass in double precision, clamped to ±32750.
void LowPass(const int16_t* input, int32_t count, int16_t* output);

}  // namespace mb::oracle
