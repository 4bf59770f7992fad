// The target-voice database build: filter and shape TVSamples, then eight worker threads cut
// it into records (one every 96 samples, two frames 512 samples apart). Each slice's records
// have their places before the workers start, in the order of their offsets, so a build of
// one voice always gives the same database whatever order the workers run in.
// Runs on the caller's thread, which waits for the workers; worker 0 reports progress.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_state.h"

namespace mb {

// mb_sub_046: the whole build; false (and nothing done) when a database is present, and
// false with TVSpectraCount 0 when a worker cannot be started.
bool MB_TV_BuildDatabase(bool a, bool b);

// mb_sub_017: the parallel spectrum analysis alone; sets TVSpectraCount and TVMeanLevel.
// False (TVSpectraCount 0) when a worker thread could not be started.
bool MB_TV_GetSpectra();

// Fills TVWorkerParams with the eight slices of n samples and their records' places (slice
// after slice, the total kept within the capacity); returns the total.
int32_t MB_TV_PlanSlices(int32_t n);

// Thread entry of one worker; returns 0.
int32_t MB_TV_GetSpectra_THREAD_PROC(TVWorkerParam* params);

// Test seam: makes the start of worker `k` fail (-1: none).
void MB_TV_FailWorkerStartForTesting(int32_t k);

}  // namespace mb
