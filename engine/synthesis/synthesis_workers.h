// The eight synthesis workers: threads created once, alive until the process ends, each
// searching its slice of the database for every work item the calculation posts.
// Only the imitation calculation (and a real-time start, before its threads) calls these,
// one call at a time.
#pragma once

namespace mb {

// Creates the workers not yet running; false when one of them could not be created (reported
// once with MB_MESSAGE_START_FAILED; it is tried again on the next call).
bool MB_FV_StartWorkers();

// Posts the work item held in MatchContext to all eight workers and blocks until each has
// delivered its result. The item goes out twice: every worker prepares its slice, then every
// worker finishes it, so all bounds are published before the walks begin. When
// `refreshIndex` is set each worker first refreshes the search index rows of its slice.
void MB_FV_SearchAllSlices(bool refreshIndex);

// Worker thread routine; its argument is the worker's WorkerParam. Never returns.
void* MB_FV_Calculate_THREAD_PROC(void* param);

}  // namespace mb
