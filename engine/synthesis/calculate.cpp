#include "engine/synthesis/calculate.h"

#include <algorithm>

#include "engine/analysis/level.h"
#include "engine/analysis/source_analysis.h"
#include "engine/core/engine_state.h"
#include "engine/dsp/high_pass.h"
#include "engine/synthesis/equaliser.h"
#include "engine/synthesis/fragment.h"
#include "engine/synthesis/synthesis_state.h"
#include "engine/synthesis/synthesis_workers.h"
#include "mimicbox/mb_reports.h"

namespace mb {

namespace {

constexpr int32_t kShortestHighBandSource = 3000;
constexpr int32_t kHighBandCutoff = 5600;
// What a silent high band clears: the source's usable length and its mirrored ends.
constexpr int32_t kSilentHighBandSamples = kSVUsable + 2 * kMirrorSamples;
constexpr const char* kProgressTag = MB_TAG_FV_CALCULATE;

// The source with 1000 mirrored samples at each end, high-passed at 5600 Hz; silence for a
// source under 3000 samples. The band of source position m is SourceHighBand[1000 + m].
void ExtractHighBand(const int16_t* source, int32_t L) {
  if (L < kShortestHighBandSource) {
    std::fill_n(SourceHighBand, kSilentHighBandSamples, int16_t{0});
    return;
  }
  for (int32_t c = 0; c < kMirrorSamples; ++c) {
    PaddedSource[c] = source[kMirrorSamples - 1 - c];
    PaddedSource[kMirrorSamples + L + c] = source[L - 1 - c];
  }
  std::copy_n(source, L, PaddedSource + kMirrorSamples);
  MB_HighPass(PaddedSource, L + 2 * kMirrorSamples, SourceHighBand, kHighBandCutoff, nullptr);
}

// The record chosen over the eight workers: the smallest distance, the lower worker on ties.
void ChooseBest(double& best, int32_t& index) {
  best = kNoResultDistance;
  index = -1;
  for (int32_t i = 0; i < kWorkerCount; ++i) {
    if (MatchContext.bestError[i] < best) {
      best = MatchContext.bestError[i];
      index = MatchContext.bestIndex[i];
    }
  }
}

// Appends the fragment of target record f for the source record at `sourceOffset`.
void AppendMatch(int32_t f, int32_t sourceOffset, int32_t L, int16_t* output,
                 int32_t& outputLength) {
  MB_FV_CutFragment(TVSpectra[f].sampleOffset, Fragment);
  if (sourceOffset >= 0 && sourceOffset < L) {
    // Only the filtered samples count; a record reaching past them (never one made by the
    // source analysis) sees silence there.
    const int32_t filteredEnd = L < kShortestHighBandSource ? kSilentHighBandSamples
                                                            : L + 2 * kMirrorSamples;
    MB_FV_MixHighBand(SourceHighBand + kMirrorSamples + sourceOffset,
                      filteredEnd - kMirrorSamples - sourceOffset, Fragment);
  }
  MB_FV_AppendFragment(Fragment, output, outputLength);
  LastMatchIndex = f;
}

// True when the search index must be rebuilt before the next search (and marks it built):
// the database moved, or the bound kernel runs now but the index was built without codes.
bool TakeIndexRefresh() {
  const uint32_t generation = TVSpectraGeneration.load();
  const bool stale = generation != SearchIndexGeneration ||
                     TVSpectraCount != SearchIndexRecordCount ||
                     (!SearchIndexCoded && MB_BlockBoundsKernel() != nullptr);
  // Written only when it changes: a run's threads read them while a start's caller may too.
  if (!stale) return false;
  SearchIndexGeneration = generation;
  SearchIndexRecordCount = TVSpectraCount;
  return true;
}

// What a record is searched with: one consistent set of gains (repaired in EQGains), the
// quality and the band shift.
struct RecordSettings {
  double gains[8];
  int32_t quality;
  int32_t shift;
  bool operator==(const RecordSettings&) const = default;
};

RecordSettings TakeSettings() {
  RecordSettings settings;
  MB_FV_TakeGains(settings.gains);
  settings.quality = CalcQuality.load();
  settings.shift = BandShift.load();
  return settings;
}

// Weights `count` records into the batch and bounds the database for them.
void PrepareBatch(const SpectrumRecord* records, int32_t count, const RecordSettings& settings) {
  BatchCount = count;
  for (int32_t r = 0; r < count; ++r) MB_FV_WeightRecord(records[r], settings.gains, BatchSources[r]);
  MB_FV_BoundBatch(settings.quality, settings.shift);
}

void ReportRecordDone(int32_t j, int32_t n, int32_t& lastReported) {
  const int32_t percent = n == 1 ? 100 : static_cast<int32_t>((int64_t{j} * 100) / (n - 1));
  if (percent > lastReported) {
    MB_ReportProgress(percent, 100, kProgressTag);
    lastReported = percent;
  }
}

}  // namespace

void MB_FV_Calculate(const int16_t* source, int32_t L, const SpectrumRecord* records, int32_t n,
                     int16_t* output, int32_t& outputLength) {
  MB_FV_MatchAndSplice(source, L, records, n, output, outputLength);
  MB_FV_NormaliseOutput(output, outputLength);
}

void MB_FV_MatchAndSplice(const int16_t* source, int32_t L, const SpectrumRecord* records,
                          int32_t n, int16_t* output, int32_t& outputLength) {
  outputLength = 0;
  if (L < 0 || L > kSVCapacity) return;
  ExtractHighBand(source, L);
  if (!MB_FV_StartWorkers()) return;

  MatchContextRecord& context = MatchContext;
  FVCalcStop.store(false);
  const int32_t recordCount = TVSpectraCount;
  // Without a database the first record was never written (the store is not cleared at
  // load), and no band is compared.
  context.matchBandCount =
      recordCount > 0 ? std::min<int32_t>(TVSpectra[0].bandCount, kHalfStride) : 0;
  if (n > 0) MB_FV_PrepareSearch();
  int32_t lastReported = -1;

  // Records are searched in batches that share one pass over the database; a record whose
  // settings differ from its batch's starts a new batch, so each record is searched with the
  // settings taken for it.
  RecordSettings batchSettings{};
  int32_t batchStart = 0;
  int32_t batchEnd = 0;
  for (int32_t j = 0; j < n; ++j) {
    const RecordSettings settings = TakeSettings();
    if (j == batchEnd || !(settings == batchSettings)) {
      batchSettings = settings;
      batchStart = j;
      batchEnd = j + std::min(kMaxBatch, n - j);
      PrepareBatch(records + j, batchEnd - j, settings);
    }
    context.sourceOffset = records[j].sampleOffset;
    MB_FV_SearchBatchRecord(j - batchStart, settings.quality, settings.shift);

    double best;
    int32_t f;
    ChooseBest(best, f);
    if (best < 1.0) MB_ReportMessage(MB_MESSAGE_AMBIGUITY);
    if (f < 0 || f >= recordCount) {
      MB_ReportMessage(MB_MESSAGE_NO_SPECTRUM);
    } else {
      AppendMatch(f, context.sourceOffset, L, output, outputLength);
    }
    ReportRecordDone(j, n, lastReported);
    if (FVCalcStop.load()) break;
  }
}

void MB_FV_PrepareSearch() {
  if (TakeIndexRefresh()) MB_FV_RefreshSearchIndex();
}

void MB_FV_TranslateSamples(int16_t* source, int32_t count, int16_t* output,
                            int32_t& outputLength) {
  MB_NormaliseLevel(source, count, kSVMinimumPeak);
  int32_t records = 0;
  MB_SV_GetSpectra(source, count, SVSpectra, records);
  MB_FV_Calculate(source, count, SVSpectra, records, output, outputLength);
}

void MB_FV_Translate() {
  MB_ResetJoiningState();
  MB_FV_TranslateSamples(SVSamples, SVSampleCount, FVSamples, FVSampleCount);
}

}  // namespace mb
