/*
 * Runs the eight workers as a fixed pool. The calculation writes a step and its inputs to the
 * shared globals, then RunStep raises every busy flag and waits for all of them to drop. Each
 * worker wakes on its own flag, runs its share through RunOwnPart and lowers the flag. An index
 * refresh either stores offsets, or measures the rows and then codes the blocks with the scales
 * set in between. A bounded batch first makes its tables, then sweeps. A record search prepares
 * every slice before any slice is finished.
 */
#include "engine/synthesis/synthesis_workers.h"

#include "engine/core/engine_state.h"
#include "engine/core/start_failure.h"
#include "engine/synthesis/band_bounds.h"
#include "engine/synthesis/search_index.h"
#include "engine/synthesis/slice_search.h"
#include "engine/synthesis/synthesis_state.h"

namespace mb {

namespace {

// From this quality on a record visits so few candidates that measuring them all costs less
// than bounding the whole database (with either bound kernel: at quality 10 bounding still
// saves time with the coarser AVX2 bounds too).
constexpr int32_t kBoundedQualityLimit = 16;

// Worker w takes records w, w + 8, …, so each batch record gets its scale and tables from one
// worker only; with the coarse kernel the tables are coarsened to match it.
void MakeTables(int32_t worker) {
  const bool coarse = MB_BlockBoundsKernelIsCoarse();
  for (int32_t r = worker; r < BatchCount; r += kWorkerCount) {
    BatchScales[r] = MB_BoundScale(BatchSources[r]);
    MB_BuildBoundTables(BatchSources[r], BatchScales[r], SearchIndexScales, BatchTables[r]);
    if (coarse) MB_CoarsenBoundTables(BatchTables[r]);
  }
}

// For each block in its own range, the worker hands the kernel one row pointer per batch record,
// offset by b × kBlockRecords, so all batch records are bounded in one pass over the block's
// codes.
void Sweep(int32_t worker) {
  const BlockBoundsKernel kernel = MB_BlockBoundsKernel();
  const BlockRange blocks = MB_WorkerBlocks(worker, TVSpectraCount);
  uint16_t* bounds[kMaxBatch];
  for (int32_t b = blocks.first; b < blocks.end; ++b) {
    for (int32_t r = 0; r < BatchCount; ++r) bounds[r] = SearchBounds[r] + b * kBlockRecords;
    kernel(&SearchIndexCodes[b][0][0], BatchTables, BatchCount, bounds);
  }
}

// A null bounds pointer, used when the batch was not bounded, makes every candidate be measured.
// Every worker starts from the item's stride state, and the state after this worker's strides is
// kept for the calculation.
void Prepare(int32_t worker) {
  MatchContextRecord& context = MatchContext;
  const SearchItem& item = WorkerItem;
  SearchRequest& request = WorkerRequests[worker];
  request = {BatchSources[item.record],
             context.matchBandCount,
             item.shift,
             item.quality,
             LastMatchIndex,
             TVSpectraCount,
             BatchBounded ? SearchBounds[item.record] : nullptr,
             BatchScales[item.record]};
  uint32_t stepState = item.stepState;
  MB_PrepareSlice(worker, request, stepState, context.runningBest, MB_DistanceKernel());
  WorkerStepStates[worker] = stepState;
}

void Finish(int32_t worker) {
  MatchContextRecord& context = MatchContext;
  const SearchResult found =
      MB_FinishSlice(worker, WorkerRequests[worker], context.runningBest, MB_DistanceKernel());
  // A worker that found nothing reports kNoResultDistance rather than kNoDistance.
  context.bestError[worker] = found.index >= 0 ? found.distance : kNoResultDistance;
  context.bestIndex[worker] = found.index;
}

void RunOwnPart(int32_t worker) {
  const int32_t recordCount = TVSpectraCount;
  switch (WorkerStep) {
    case SearchStep::kMeasureIndex:
      MB_MeasureIndexRows(MB_WorkerBlocks(worker, recordCount), recordCount,
                          WorkerRowMaxima[worker]);
      return;
    case SearchStep::kCodeIndex:
      MB_CodeIndexBlocks(MB_WorkerBlocks(worker, recordCount), recordCount);
      return;
    case SearchStep::kStoreOffsets:
      MB_StoreIndexOffsets(MB_WorkerBlocks(worker, recordCount), recordCount);
      return;
    case SearchStep::kTables:
      MakeTables(worker);
      return;
    case SearchStep::kSweep:
      Sweep(worker);
      return;
    case SearchStep::kPrepare:
      Prepare(worker);
      return;
    case SearchStep::kFinish:
      Finish(worker);
      return;
  }
}

// Raises every busy flag and blocks until all eight are down again.
void RunStep(SearchStep step) {
  MatchContextRecord& context = MatchContext;
  // The step is written before the release stores, so a worker whose acquire load sees its flag at
  // 1 also sees the step.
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

// Lowering the flag with a release store publishes this worker's results to the acquire wait in
// RunStep.
void* MB_FV_Calculate_THREAD_PROC(void* param) {
  const int32_t worker = static_cast<WorkerParam*>(param)->worker;
  std::atomic<uint32_t>& busy = MatchContext.busy[worker];
  for (;;) {
    while (busy.load(std::memory_order_acquire) == 0) busy.wait(0, std::memory_order_acquire);
    RunOwnPart(worker);
    busy.store(0, std::memory_order_release);
    busy.notify_all();
  }
}

// Workers that are already started are skipped, so a retry creates only the missing ones; after a
// failure the loop goes on, and only the last error is reported.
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

// Without the bound kernel, only the offsets step runs. Otherwise the scales are set from all
// eight row maxima between measuring and coding, because coding reads them.
void MB_FV_RefreshSearchIndex() {
  SearchIndexCoded = MB_BlockBoundsKernel() != nullptr;
  if (!SearchIndexCoded) {
    RunStep(SearchStep::kStoreOffsets);
    return;
  }
  RunStep(SearchStep::kMeasureIndex);
  MB_SetIndexScales(WorkerRowMaxima, kWorkerCount);
  RunStep(SearchStep::kCodeIndex);
}

void MB_FV_BoundBatch(int32_t quality, int32_t shift) {
  // Bounding needs C = 564 with no shift, a quality below 16, and a coded index; BatchBounded
  // tells the prepare step which case held.
  const bool standard = MatchContext.matchBandCount == kBandsPerFrame && shift == 0;
  BatchBounded = standard && quality < kBoundedQualityLimit && SearchIndexCoded &&
                 MB_BlockBoundsKernel() != nullptr;
  if (!BatchBounded) return;
  RunStep(SearchStep::kTables);
  RunStep(SearchStep::kSweep);
}

void MB_FV_SearchBatchRecord(int32_t record, int32_t quality, int32_t shift) {
  MatchContextRecord& context = MatchContext;
  // Clearing every result and board entry first keeps values from the previous record out of the
  // thresholds. At Q = 1 the strides never touch the state, so StepRandomState is left as it is.
  WorkerItem = {record, quality, shift, StepRandomState.load()};
  for (int32_t i = 0; i < kWorkerCount; ++i) {
    context.bestError[i] = kNoResultDistance;
    context.bestIndex[i] = -1;
    context.runningBest[i].value.store(kNoDistance, std::memory_order_relaxed);
  }
  RunStep(SearchStep::kPrepare);
  if (quality > 1) StepRandomState.store(WorkerStepStates[kWorkerCount - 1]);
  RunStep(SearchStep::kFinish);
}

}  // namespace mb
