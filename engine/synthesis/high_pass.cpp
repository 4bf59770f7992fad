#include "engine/synthesis/high_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"

namespace mb {

namespace {

constexpr double kScale = 8192.0;

// Truncation toward zero; a cut-off outside 1 … 22049 Hz can make the design degenerate,
// so out-of-range values saturate instead of being undefined.
int32_t TruncateToInt32(double x) {
  if (std::isnan(x)) return 0;
  return static_cast<int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

// The sum wraps like the 32-bit accumulator it models; for the engine's cut-offs it never
// comes near the limit (sum |c| * 32768 < 2^31).
int16_t FilteredSample(const int32_t* c, const int16_t* x, int32_t n) {
  uint32_t acc = 0;
  const int32_t last = std::min(n, kAppliedTaps - 1);
  for (int32_t k = 0; k <= last; ++k) acc += static_cast<uint32_t>(c[k]) * static_cast<uint32_t>(x[n - k]);
  // Near full scale, strong content far above the cut-off can leave the 16-bit range:
  // saturate rather than wrap.
  const int32_t quotient = static_cast<int32_t>(acc) / 8192;
  return static_cast<int16_t>(std::clamp(quotient, -32768, 32767));
}

int16_t SVHighPassScratch[kSVCapacity];
int16_t TVHighPassScratch[kTVCapacity];

void MB_SV_HighPass_ProgressCallBackProc(int32_t done, int32_t total) {
  MB_ReportProgress(done, total, "MB_SV_HighPass_ProgressCallBackProc");
}

void MB_TV_HighPass_ProgressCallBackProc(int32_t done, int32_t total) {
  MB_ReportProgress(done, total, "MB_TV_HighPass_ProgressCallBackProc");
}

void FilterInPlace(int16_t* voice, int32_t length, int16_t* scratch, MB_HighPassProgress progress) {
  std::fill_n(scratch, length, int16_t{0});
  MB_HighPass(voice, length, scratch, 50, progress);
  std::copy_n(scratch, length, voice);
}

}  // namespace

void MB_DesignHighPassKernel(int32_t cutoff, int32_t c[kKernelTaps]) {
  double h[kKernelTaps];
  MB_DesignWindowedSinc(static_cast<double>(cutoff) / 44100 * 6.283185307179586, h);
  for (int i = 0; i < kKernelTaps; ++i) h[i] = -h[i];
  h[128] = h[128] + 1.0;
  for (int i = 0; i < kKernelTaps; ++i) c[i] = TruncateToInt32(h[i] * kScale);
}

void MB_HighPass(const int16_t* input, int32_t count, int16_t* output, int32_t cutoff,
                 MB_HighPassProgress progress) {
  if (count < kAppliedTaps) return;
  int32_t c[kKernelTaps];
  MB_DesignHighPassKernel(cutoff, c);
  for (int32_t n = 0; n < count; ++n) {
    output[n] = FilteredSample(c, input, n);
    if (progress != nullptr && n >= kAppliedTaps && (n % 1024 == 0 || n >= count - 1024)) {
      progress(n, count - 1);
    }
  }
}

void MB_SV_HighPass() {
  FilterInPlace(SVSamples, SVSampleCount, SVHighPassScratch, MB_SV_HighPass_ProgressCallBackProc);
}

void MB_TV_HighPass() {
  FilterInPlace(TVSamples, TVSampleCount, TVHighPassScratch, MB_TV_HighPass_ProgressCallBackProc);
}

}  // namespace mb
