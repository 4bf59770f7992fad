#include "engine/synthesis/synthesis_workers.h"

#include "engine/core/engine_state.h"
#include "engine/core/start_failure.h"
#include "engine/synthesis/search_index.h"
#include "engine/synthesis/slice_search.h"
#include "engine/synthesis/synthesis_state.h"

namespace mb {

namespace {

void SearchOwnSlice(int32_t worker) {
  MatchContextRecord& context = MatchContext;
  SearchRequest& request = WorkerRequests[worker];
  if (WorkerStep == SearchStep::kPrepare) {
    const int32_t recordCount = TVSpectraCount;
    if (WorkerRefreshIndex) {
      const SliceBounds slice = MB_WorkerSlice(worker, recordCount);
      MB_RefreshSearchIndex(slice.lo, slice.hi);
    }
    request = {context.sourceBands, context.matchBandCount, BandShift.load(),
               CalcQuality.load(),  LastMatchIndex,         recordCount};
    uint32_t stepState = StepRandomState.load();
    MB_PrepareSlice(worker, request, stepState, context.runningBest, MB_DistanceKernel());
    if (request.quality > 1) StepRandomState.store(stepState);
    return;
  }
  const SearchResult found =
      MB_FinishSlice(worker, request, context.runningBest, MB_DistanceKernel());
  context.bestError[worker] = found.index >= 0 ? found.distance : kNoResultDistance;
  context.bestIndex[worker] = found.index;
}

// Raises every busy flag and blocks until all eight are down again.
void RunStep(SearchStep step) {
  MatchContextRecord& context = MatchContext;
  WorkerStep = step;
  for (int32_t i = 0; i < kWorkerCount; ++i) {
    context.busy[i].store(1, std::memory_order_release);
    context.busy[i].notify_all();
  }
  for (int32_t i = 0; i < kWorkerCount; ++i) {
    while (context.busy[i].load(std::memory_order_acquire) != 0)
      context.busy[i].wait(1, std::memory_order_acquire);
  }
}

}  // namespace

void* MB_FV_Calculate_THREAD_PROC(void* param) {
  const int32_t worker = static_cast<WorkerParam*>(param)->worker;
  std::atomic<uint32_t>& busy = MatchContext.busy[worker];
  for (;;) {
    while (busy.load(std::memory_order_acquire) == 0) busy.wait(0, std::memory_order_acquire);
    SearchOwnSlice(worker);
    busy.store(0, std::memory_order_release);
    busy.notify_all();
  }
}

bool MB_FV_StartWorkers() {
  MatchContextRecord& context = MatchContext;
  int failure = 0;
  for (int32_t i = 0; i < kWorkerCount; ++i) {
    if (context.started[i]) continue;
    WorkerParams[i] = {i};
    context.busy[i].store(0);
    const int error = pthread_create(&context.threads[i], nullptr, MB_FV_Calculate_THREAD_PROC,
                                     &WorkerParams[i]);
    if (error != 0) {
      failure = error;
      continue;
    }
    pthread_detach(context.threads[i]);
    context.started[i] = true;
  }
  if (failure != 0) MB_ReportStartFailed(MB_ErrorNumberReason(failure));
  return failure == 0;
}

void MB_FV_SearchAllSlices(bool refreshIndex) {
  MatchContextRecord& context = MatchContext;
  WorkerRefreshIndex = refreshIndex;
  for (int32_t i = 0; i < kWorkerCount; ++i) {
    context.bestError[i] = kNoResultDistance;
    context.bestIndex[i] = -1;
    context.runningBest[i].value.store(kNoDistance, std::memory_order_relaxed);
  }
  // All workers publish their bounds before any walks its candidates.
  RunStep(SearchStep::kPrepare);
  RunStep(SearchStep::kFinish);
}

}  // namespace mb
