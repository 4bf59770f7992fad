#include "engine/synthesis/synthesis_workers.h"

#include "engine/core/engine_state.h"
#include "engine/synthesis/match_context.h"
#include "engine/synthesis/search_index.h"
#include "engine/synthesis/slice_search.h"

namespace mb {

MatchContext TheMatchContext;
WorkerParam WorkerParams[kWorkerCount];

namespace {

// Part of the work item: refresh the search index before searching. Written by the
// calculation before it raises the busy flags (published with them).
bool gRefreshIndex = false;

void SearchOwnSlice(int32_t worker) {
  MatchContext& context = TheMatchContext;
  const int32_t recordCount = TVSpectraCount;
  if (gRefreshIndex) {
    const SliceBounds slice = MB_WorkerSlice(worker, recordCount);
    MB_RefreshSearchIndex(slice.lo, slice.hi);
  }
  const SearchRequest request{context.sourceBands, context.matchBandCount, BandShift.load(),
                              CalcQuality.load(),  LastMatchIndex,         recordCount};
  uint32_t stepState = StepRandomState.load();
  const SearchResult found =
      MB_SearchSlice(worker, request, stepState, context.runningBest, MB_DistanceKernel());
  if (request.quality > 1) StepRandomState.store(stepState);
  context.bestError[worker] = found.index >= 0 ? found.distance : kNoResultDistance;
  context.bestIndex[worker] = found.index;
}

}  // namespace

void* MB_FV_Calculate_THREAD_PROC(void* param) {
  const int32_t worker = static_cast<WorkerParam*>(param)->worker;
  std::atomic<uint32_t>& busy = TheMatchContext.busy[worker];
  for (;;) {
    while (busy.load(std::memory_order_acquire) == 0) busy.wait(0, std::memory_order_acquire);
    SearchOwnSlice(worker);
    busy.store(0, std::memory_order_release);
    busy.notify_all();
  }
}

bool MB_FV_StartWorkers() {
  MatchContext& context = TheMatchContext;
  bool all = true;
  for (int32_t i = 0; i < kWorkerCount; ++i) {
    if (context.started[i]) continue;
    WorkerParams[i] = {0, i};
    context.busy[i].store(0);
    if (pthread_create(&context.threads[i], nullptr, MB_FV_Calculate_THREAD_PROC,
                       &WorkerParams[i]) != 0) {
      all = false;
      continue;
    }
    pthread_detach(context.threads[i]);
    context.started[i] = true;
  }
  return all;
}

void MB_FV_SearchAllSlices(bool refreshIndex) {
  MatchContext& context = TheMatchContext;
  gRefreshIndex = refreshIndex;
  for (int32_t i = 0; i < kWorkerCount; ++i) {
    context.bestError[i] = kNoResultDistance;
    context.bestIndex[i] = -1;
    context.runningBest[i].value.store(kNoDistance, std::memory_order_relaxed);
  }
  for (int32_t i = 0; i < kWorkerCount; ++i) {
    context.busy[i].store(1, std::memory_order_release);
    context.busy[i].notify_all();
  }
  for (int32_t i = 0; i < kWorkerCount; ++i) {
    while (context.busy[i].load(std::memory_order_acquire) != 0)
      context.busy[i].wait(1, std::memory_order_acquire);
  }
}

}  // namespace mb
