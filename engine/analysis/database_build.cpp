#include "engine/analysis/database_build.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/analysis/database_memory.h"
#include "engine/analysis/frame_spectrum.h"
#include "engine/analysis/level.h"
#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"
#include "engine/core/start_failure.h"
#include "engine/dsp/high_pass.h"
#include "engine/dsp/low_pass.h"
#include "mimicbox/mb_reports.h"

namespace mb {

namespace {

constexpr int32_t kRecordStep = MB_TV_RECORD_STEP;
constexpr char kTag[] = MB_TAG_TV_GET_SPECTRA;

// A slice position p gets a record while both frames start inside the slice (length L) and
// the record's span ends before the usable end of the target buffer (slice start B).
bool HasRecordAt(int32_t B, int32_t L, int32_t p) {
  return p <= L - kSecondFrameOffset && B + p + kRecordSpan < kTVUsable;
}

int32_t SliceRecordCount(int32_t B, int32_t L) {
  int32_t count = 0;
  for (int32_t p = 0; HasRecordAt(B, L, p); p += kRecordStep) ++count;
  return count;
}

// Whole percent of worker 0, from its own position, the records begun by all workers and the
// position limit, whichever is furthest.
int32_t WorkerPercentage(int32_t p, int32_t L, int32_t begun) {
  // A slice of exactly 512 samples has a single position: it is the whole slice.
  const int64_t t1 = L == kSecondFrameOffset ? 100 : (int64_t{101} * p) / (L - kSecondFrameOffset);
  const int64_t t2 = (int64_t{begun} * 101) / kTVSpectraCapacity;
  const int64_t t3 = (int64_t{100} * (p + kRecordSpan)) / kTVUsable;
  return static_cast<int32_t>(std::min<int64_t>(std::max({t1, t2, t3}), 100));
}

// Records are stored byte for byte: what the frames leave unwritten must not be whatever an
// earlier database (or fresh memory) held there.
void ClearReservedWords(SpectrumRecord& record) {
  for (int32_t half = 0; half < 2; ++half) {
    uint16_t* words = record.bands + half * kHalfStride;
    std::fill(words + kBandsPerFrame, words + kHalfStride, uint16_t{0});
  }
  record.reserved = 0;
}

int16_t SliceMeanLevel(const int16_t* s, int32_t L) {
  if (L < kSecondFrameOffset) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i <= L - kSecondFrameOffset; ++i) sum += std::abs(int32_t{s[i]});
  return static_cast<int16_t>(sum / (L - (kSecondFrameOffset - 1)));
}

}  // namespace

int32_t MB_TV_GetSpectra_THREAD_PROC(TVWorkerParam* params) {
  const int32_t L = params->sampleCount;
  const int32_t B = params->baseOffset;
  const int16_t* s = params->samples;
  FrameWork work;
  int32_t lastReported = -1;
  for (int32_t i = 0; i < params->recordCount; ++i) {
    if (TVBuildAbandoned.load(std::memory_order_relaxed)) break;
    TVRecordsBegun.fetch_add(1, std::memory_order_relaxed);
    const int32_t p = i * kRecordStep;
    SpectrumRecord& record = params->records[params->firstRecord + i];
    ClearReservedWords(record);
    MB_GetFrameBands(s + p, L - p, record, 0, work);
    MB_GetFrameBands(s + p + kSecondFrameOffset, L - p - kSecondFrameOffset, record, 1, work);
    record.sampleOffset = B + p;
    if (B == 0) {
      const int32_t begun = TVRecordsBegun.load(std::memory_order_relaxed);
      const int32_t percentage = WorkerPercentage(p, L, begun);
      if (percentage > lastReported) {
        MB_ReportProgress(percentage, 100, kTag);
        lastReported = percentage;
      }
    }
  }
  params->meanLevel = SliceMeanLevel(s, L);
  // Publishes the records and the mean to the waiting build.
  params->running.store(false, std::memory_order_release);
  return 0;
}

int32_t MB_TV_PlanSlices(int32_t n) {
  int32_t total = 0;
  for (int32_t k = 0; k < kAnalysisWorkers; ++k) {
    TVWorkerParam& params = TVWorkerParams[k];
    params.baseOffset = static_cast<int32_t>((k * (1.0 / kAnalysisWorkers)) * n);
    params.samples = TVSamples + params.baseOffset;
    params.sampleCount = n / kAnalysisWorkers;
    params.records = TVSpectra;
    params.firstRecord = total;
    params.recordCount = std::min(SliceRecordCount(params.baseOffset, params.sampleCount),
                                  kTVSpectraCapacity - total);
    total += params.recordCount;
  }
  return total;
}

bool MB_TV_GetSpectra() {
  const int32_t recordCount = MB_TV_PlanSlices(TVSampleCount);
  for (TVWorkerParam& params : TVWorkerParams) {
    params.meanLevel = 0;
    params.running.store(true, std::memory_order_relaxed);
  }
  TVRecordsBegun.store(0);
  TVBuildAbandoned.store(false);

  std::thread threads[kAnalysisWorkers];
  std::string failure;
  for (int32_t k = 0; k < kAnalysisWorkers; ++k) {
    const std::string reason =
        TVFailingWorkerForTesting.load() == k
            ? MB_ErrorNumberReason(EAGAIN)
            : MB_StartThread(threads[k], MB_TV_GetSpectra_THREAD_PROC, &TVWorkerParams[k]);
    if (!reason.empty()) {
      // A worker that never starts would never clear its flag: give up the build instead
      // of waiting for it.
      TVWorkerParams[k].running.store(false, std::memory_order_relaxed);
      TVBuildAbandoned.store(true);
      if (failure.empty()) failure = reason;
    }
  }

  auto anyRunning = [] {
    for (const TVWorkerParam& params : TVWorkerParams) {
      if (params.running.load(std::memory_order_acquire)) return true;
    }
    return false;
  };
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (anyRunning());
  for (std::thread& thread : threads) {
    if (thread.joinable()) thread.join();
  }

  if (!failure.empty()) {
    MB_ReportStartFailed(failure);
    TVSpectraCount = 0;
    return false;
  }
  TVSpectraCount = recordCount;
  int32_t meanSum = 0;
  for (const TVWorkerParam& params : TVWorkerParams) meanSum += params.meanLevel;
  TVMeanLevel = static_cast<int16_t>(meanSum / kAnalysisWorkers);
  return true;
}

bool MB_TV_BuildDatabase(bool a, bool b) {
  if (TVSpectraCount != 0) return false;
  MB_TV_AdviseHugePages();
  MB_TV_HighPass();
  MB_NormaliseLevel(TVSamples, TVSampleCount, kTVMinimumPeak);
  MB_TV_Shape(a, b);
  if (!MB_TV_GetSpectra()) return false;
  MB_ReportProgress(100, 100, MB_TAG_TV_HIGH_PASS);
  MB_TV_LowPass(TVSamples, TVSampleCount, TVFilteredSamples);
  return true;
}

void MB_TV_FailWorkerStartForTesting(int32_t k) { TVFailingWorkerForTesting.store(k); }

}  // namespace mb
