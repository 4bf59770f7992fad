// The eight synthesis workers: threads created once, alive until the process ends, each
// searching its slice of the database for every work item the calculation posts.
// Only the imitation calculation (and a real-time start, before its threads) calls these,
// one call at a time; each call blocks until every worker has done its part.
#pragma once

#include <cstdint>

namespace mb {

// Creates the workers not yet running; false when one of them could not be created (reported
// once with MB_MESSAGE_START_FAILED; it is tried again on the next call).
bool MB_FV_StartWorkers();

// Rebuilds the search index from TVSpectra (its codes only where the bound kernel runs).
void MB_FV_RefreshSearchIndex();

// Bounds every database record for each record of the batch (BatchCount, BatchSources) when
// that pays: the standard layout (matchBandCount 564, band shift 0), a quality that visits
// enough of the database, the bound kernel running and the search index coded. Sets
// BatchBounded.
void MB_FV_BoundBatch(int32_t quality, int32_t shift);

// Searches the database for batch record `record` at quality Q and band shift S, leaving each
// worker's result in MatchContext. Every worker prepares its slice, then every worker
// finishes it, so all seeds are published before the walks begin. Every worker draws its
// strides from the StepRandomState of the start; afterwards StepRandomState holds the state
// after the last worker's strides.
void MB_FV_SearchBatchRecord(int32_t record, int32_t quality, int32_t shift);

// Worker thread routine; its argument is the worker's WorkerParam. Never returns.
void* MB_FV_Calculate_THREAD_PROC(void* param);

}  // namespace mb
