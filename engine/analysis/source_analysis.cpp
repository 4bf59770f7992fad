#include "engine/analysis/source_analysis.h"

#include <algorithm>

#include "engine/analysis/frame_spectrum.h"
#include "engine/analysis/level.h"
#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"
#include "mimicbox/mb_reports.h"

namespace mb {

namespace {
constexpr char kTag[] = MB_TAG_SV_GET_SPECTRA;
}  // namespace

void MB_SV_GetSpectra(const int16_t* samples, int32_t n, SpectrumRecord* records, int32_t& count) {
  FrameWork work;
  count = 0;
  int32_t lastReported = -1;
  for (int32_t p = 0; n >= kFrameSamples && p <= n - kFrameSamples; p += kFrameSamples) {
    SpectrumRecord& record = records[count];
    // Both halves describe the same frame: analyse once, copy the values.
    MB_GetFrameBands(samples + p, n - p, record, 0, work);
    std::copy_n(record.bands, kBandsPerFrame, record.bands + kHalfStride);
    record.sampleOffset = p;
    ++count;
    if (count == kSVSpectraCapacity) break;
    // A single frame has no span to divide by: it is the whole job.
    const int32_t percentage =
        n == kFrameSamples ? 100 : static_cast<int32_t>((int64_t{100} * p) / (n - kFrameSamples));
    if (percentage > lastReported) {
      MB_ReportProgress(percentage, 100, kTag);
      lastReported = percentage;
    }
  }
}

void MB_SV_Level() { MB_NormaliseLevel(SVSamples, SVSampleCount, kSVMinimumPeak); }

void MB_SV_Analyse() {
  MB_SV_GetSpectra(SVSamples, SVSampleCount, SVAnalysisSpectra, SVAnalysisCount);
}

}  // namespace mb
