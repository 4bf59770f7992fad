// The synthesis subsystem's engine-wide state: the MatchContext the imitation calculation
// shares with its eight workers, the workers' own search state, the compact search index and
// the calculation's scratch buffers. Defined once in synthesis_state.cpp; static, never
// destroyed (the workers run until the process ends). One calculation runs at a time.
#pragma once

#include <cstdint>

#include "engine/core/capacities.h"
#include "engine/synthesis/band_distance.h"
#include "engine/synthesis/fragment.h"
#include "engine/synthesis/match_context.h"
#include "engine/synthesis/slice_search.h"

namespace mb {

// ---- Shared by the calculation and the workers, handed over by the busy flags ------------
// (protocol in match_context.h)
extern MatchContextRecord MatchContext;
// Entry i is written by the calculation before it creates worker i, then read by that worker.
extern WorkerParam WorkerParams[kWorkerCount];
// The rest of the work item: which step of the search to run, and whether to refresh the
// search index first. Written by the calculation while every busy flag is 0, published with
// the flags.
enum class SearchStep { kPrepare, kFinish };
extern SearchStep WorkerStep;
extern bool WorkerRefreshIndex;

// ---- Each worker's own: entry i is written and read by worker i only ---------------------
// What worker i searches for the current source record: made in the prepare step, kept for
// the finish step (the calculation changes nothing in between).
extern SearchRequest WorkerRequests[kWorkerCount];
extern SliceCandidates WorkerCandidates[kWorkerCount];

// ---- Compact search index (search_index.h) ---------------------------------------------------
// The rows of worker i's slice are rebuilt and read by worker i only. Static storage:
// untouched pages cost nothing.
constexpr int64_t kSearchIndexRows = kTVSpectraCapacity + 1;  // one spare row at the end
// Row i at i * kIndexCodes: the codes of bands 0 … 127 (First) and 128 … 255 (Second) of
// half 0 of record i.
alignas(64) extern uint8_t SearchIndexFirst[kSearchIndexRows * kIndexCodes];
alignas(64) extern uint8_t SearchIndexSecond[kSearchIndexRows * kIndexCodes];
extern int32_t SearchIndexOffsets[kTVSpectraCapacity];  // sampleOffset of record i
// The database the index was last built from, written and read by the calculation.
extern uint32_t SearchIndexGeneration;
extern int32_t SearchIndexRecordCount;  // -1: never built

// ---- The calculation's scratch, meaningful only during a call ------------------------------
constexpr int32_t kMirrorSamples = 1000;  // mirrored at each end of the source
constexpr int32_t kPaddedSourceCapacity = kSVCapacity + 2 * kMirrorSamples;
extern int16_t PaddedSource[kPaddedSourceCapacity];    // the source with its mirrored ends
extern int16_t SourceHighBand[kPaddedSourceCapacity];  // PaddedSource after the high-pass
extern int16_t Fragment[kFragmentSamples];             // the fragment being built

}  // namespace mb
