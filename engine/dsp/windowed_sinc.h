// The design shared by the two filters: a 257-tap sinc under a Blackman window over 256
// intervals, scaled to unit gain at 0 Hz. The filters apply taps 0 … 255; tap 256 only takes
// part in the design.
#pragma once

namespace mb {

constexpr int kKernelTaps = 257;
constexpr int kAppliedTaps = 256;
constexpr int kCentreTap = kKernelTaps / 2;  // 128: the filters' delay in samples

// h[i] = window(i) * sinc(i - 128) at `omega` radians per sample, divided by the sum of all 257.
void MB_DesignWindowedSinc(double omega, double h[kKernelTaps]);

}  // namespace mb
