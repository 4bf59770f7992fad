// The synthesis subsystem's engine-wide state: the MatchContext the imitation calculation
// shares with its eight workers, the batch of source records searched together, the workers'
// own search state, the search index and the calculation's scratch buffers. Defined once in
// synthesis_state.cpp; static, never destroyed (the workers run until the process ends). One
// calculation runs at a time.
#pragma once

#include <cstdint>

#include "engine/core/capacities.h"
#include "engine/synthesis/band_bounds.h"
#include "engine/synthesis/band_distance.h"
#include "engine/synthesis/fragment.h"
#include "engine/synthesis/match_context.h"
#include "engine/synthesis/search_index.h"
#include "engine/synthesis/slice_search.h"

namespace mb {

// ---- Shared by the calculation and the workers, handed over by the busy flags ------------
// (protocol in match_context.h)
extern MatchContextRecord MatchContext;
// Entry i is written by the calculation before it creates worker i, then read by that worker.
extern WorkerParam WorkerParams[kWorkerCount];
// The rest of the work item: which step to run. Written by the calculation while every busy
// flag is 0, published with the flags.
enum class SearchStep {
  kMeasureIndex, kCodeIndex, kStoreOffsets,  // rebuilding the search index
  kTables, kSweep,                           // bounding the batch
  kPrepare, kFinish                          // searching one record of it
};
extern SearchStep WorkerStep;

// ---- The batch: up to kMaxBoundSources consecutive source records, written by the
// calculation while every busy flag is 0 ------------------------------------------------------
constexpr int32_t kMaxBatch = kMaxBoundSources;
extern int32_t BatchCount;
extern uint16_t BatchSources[kMaxBatch][2 * kHalfStride];  // weighted bands of each record
extern uint32_t BatchScales[kMaxBatch];                     // the bound scale s of each
// The record that kPrepare and kFinish search: its batch entry, quality and band shift, and
// the stride generator's state when its search began, from which every worker draws.
struct SearchItem {
  int32_t record;
  int32_t quality;
  int32_t shift;
  uint32_t stepState;
};
extern SearchItem WorkerItem;
// The bound tables of each record. Made in the kTables step, record r by worker r % 8; read
// by every worker in the kSweep step.
extern BoundTables BatchTables[kMaxBatch];
// SearchBounds[r][i]: the bound of database record i for batch record r, in units of
// BatchScales[r]. Written in the kSweep step, worker w for its blocks; read in kPrepare by the
// workers whose slices hold the records. Static storage: untouched pages cost nothing.
constexpr int32_t kIndexBlocks = (kTVSpectraCapacity + kBlockRecords - 1) / kBlockRecords;
alignas(64) extern uint16_t SearchBounds[kMaxBatch][kIndexBlocks * kBlockRecords];
// Whether SearchBounds hold this batch's bounds (written by the calculation).
extern bool BatchBounded;

// ---- Each worker's own: entry i is written and read by worker i only ---------------------
// What worker i searches for the current source record: made in the prepare step, kept for
// the finish step (the calculation changes nothing in between).
extern SearchRequest WorkerRequests[kWorkerCount];
extern SliceCandidates WorkerCandidates[kWorkerCount];
// Written by worker i in the kMeasureIndex step, read by the calculation afterwards.
extern RowMaxima WorkerRowMaxima[kWorkerCount];
// The stride generator's state after worker i's candidates: written by worker i in kPrepare,
// read by the calculation afterwards.
extern uint32_t WorkerStepStates[kWorkerCount];

// ---- Search index (search_index.h) -----------------------------------------------------------
// Blocks and offsets of worker i's block range are rebuilt by worker i only; the scales and
// the code lookup by the calculation between the two index steps.
alignas(64) extern uint8_t SearchIndexCodes[kIndexBlocks][kIndexRows][kBlockRecords];
extern CodeScale SearchIndexScales[kIndexRows];
extern uint8_t SearchIndexCodeLookup[kIndexRows][65536];
extern int32_t SearchIndexOffsets[kTVSpectraCapacity];  // sampleOffset of record i
// The database the index was last built from, and whether its codes were made (only where
// the bound kernel runs); written and read by the calculation.
extern uint32_t SearchIndexGeneration;
extern int32_t SearchIndexRecordCount;  // -1: never built
extern bool SearchIndexCoded;

// ---- The calculation's scratch, meaningful only during a call ------------------------------
constexpr int32_t kMirrorSamples = 1000;  // mirrored at each end of the source
constexpr int32_t kPaddedSourceCapacity = kSVCapacity + 2 * kMirrorSamples;
extern int16_t PaddedSource[kPaddedSourceCapacity];    // the source with its mirrored ends
extern int16_t SourceHighBand[kPaddedSourceCapacity];  // PaddedSource after the high-pass
extern int16_t Fragment[kFragmentSamples];             // the fragment being built

}  // namespace mb
