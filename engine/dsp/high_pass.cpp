#include "engine/dsp/high_pass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"
#include "engine/dsp/dsp_state.h"
#include "engine/dsp/filter_kernels.h"
#include "engine/dsp/simd_level.h"
#include "engine/dsp/split_work.h"
#include "mimicbox/mb_reports.h"

namespace mb {

namespace {

constexpr double kScale = 8192.0;
constexpr int32_t kVoiceCutoff = 50;  // Hz: what the in-place wrappers remove lies below
constexpr int32_t kReportEvery = 1024;
constexpr int32_t kShortRange = 64;  // fewer outputs than this go the plain way
constexpr int32_t kRound = 1 << 18;  // outputs between two bursts of progress reports

// Truncation toward zero; a cut-off outside 1 … 22049 Hz can make the design degenerate,
// so out-of-range values saturate instead of being undefined.
int32_t TruncateToInt32(double x) {
  if (std::isnan(x)) return 0;
  return static_cast<int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

using RangeKernel = void (*)(const int32_t*, const int16_t*, int32_t, int32_t, int16_t*);

void PlainRange(const int32_t* c, const int16_t* x, int32_t first, int32_t last, int16_t* y) {
  for (int32_t n = first; n < last; ++n) y[n] = HighPassSample(c, x, n);
}

// The 16-bit multiply-add kernels need every coefficient within 16 bits, as the engine's are.
RangeKernel ChooseKernel(const int32_t* c) {
  const bool fits16 =
      std::all_of(c, c + kKernelTaps, [](int32_t v) { return v >= -32768 && v <= 32767; });
  return fits16 ? MB_ActiveKernels(kFilterKernels).highPassRange : PlainRange;
}

// The next output after which progress is due: a multiple of 1024, or any of the last 1024.
int32_t NextReport(int32_t n, int32_t count) {
  const int32_t nextMultiple = (n + kReportEvery - 1) / kReportEvery * kReportEvery;
  return std::min(nextMultiple, std::max(n, count - kReportEvery));
}

void MB_SV_HighPass_ProgressCallBackProc(int32_t done, int32_t total) {
  MB_ReportProgress(done, total, MB_TAG_SV_HIGH_PASS);
}

void MB_TV_HighPass_ProgressCallBackProc(int32_t done, int32_t total) {
  MB_ReportProgress(done, total, MB_TAG_TV_HIGH_PASS);
}

void FilterInPlace(int16_t* voice, int32_t length, int16_t* scratch, MB_HighPassProgress progress) {
  // A voice too short to filter becomes silence; a longer one has every output written.
  if (length < kAppliedTaps) std::fill_n(scratch, length, int16_t{0});
  MB_HighPass(voice, length, scratch, kVoiceCutoff, progress);
  std::copy_n(scratch, length, voice);
}

}  // namespace

void MB_DesignHighPassKernel(int32_t cutoff, int32_t c[kKernelTaps]) {
  double h[kKernelTaps];
  MB_DesignWindowedSinc(static_cast<double>(cutoff) / kSampleRate * 6.283185307179586, h);
  for (int i = 0; i < kKernelTaps; ++i) h[i] = -h[i];
  h[kCentreTap] = h[kCentreTap] + 1.0;
  for (int i = 0; i < kKernelTaps; ++i) c[i] = TruncateToInt32(h[i] * kScale);
}

void MB_HighPass(const int16_t* input, int32_t count, int16_t* output, int32_t cutoff,
                 MB_HighPassProgress progress) {
  if (count < kAppliedTaps) return;
  int32_t c[kKernelTaps];
  MB_DesignHighPassKernel(cutoff, c);
  const RangeKernel kernel = ChooseKernel(c);
  auto filter = [&](int32_t first, int32_t last) {
    MB_SplitAcrossTwoThreads(first, last, [&](int32_t from, int32_t to) {
      (to - from < kShortRange ? PlainRange : kernel)(c, input, from, to, output);
    });
  };
  if (progress == nullptr) {
    filter(0, count);
    return;
  }
  // Rounds of outputs, each followed by the reports of the outputs it stored, in order (a
  // report every 1024 outputs and for each of the last 1024; none for the first 256).
  filter(0, kAppliedTaps);
  for (int32_t n = kAppliedTaps; n < count;) {
    const int32_t roundEnd = std::min(count, n + kRound);
    filter(n, roundEnd);
    for (int32_t reported = NextReport(n, count); reported < roundEnd;
         reported = NextReport(reported + 1, count)) {
      progress(reported, count - 1);
    }
    n = roundEnd;
  }
}

void MB_SV_HighPass() {
  FilterInPlace(SVSamples, SVSampleCount, SVHighPassScratch, MB_SV_HighPass_ProgressCallBackProc);
}

void MB_TV_HighPass() {
  FilterInPlace(TVSamples, TVSampleCount, TVHighPassScratch, MB_TV_HighPass_ProgressCallBackProc);
}

}  // namespace mb
