// The target-voice database build: filter and shape TVSamples, then eight worker threads cut
// it into records (one every 96 samples, two frames 512 samples apart) in claim order.
// Runs on the caller's thread, which waits for the workers; worker 0 reports progress.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/spectrum_record.h"

namespace mb {

constexpr int32_t kAnalysisWorkers = 8;

// What the build lends one worker: its slice of TVSamples and its result.
struct TVWorkerParams {
  int32_t baseOffset = 0;            // slice start in TVSamples
  const int16_t* samples = nullptr;  // TVSamples + baseOffset
  int32_t sampleCount = 0;           // slice length
  int16_t meanLevel = 0;             // out: mean |sample| of the slice
  SpectrumRecord* records = nullptr;
  // Set by the build before the start; cleared (release) by the worker after its last write.
  std::atomic<bool> running{false};
};

// mb_sub_046: the whole build; false (and nothing done) when a database is present, and
// false with TVSpectraCount 0 when a worker cannot be started.
bool MB_TV_BuildDatabase(bool a, bool b);

// mb_sub_017: the parallel spectrum analysis alone; sets TVSpectraCount and TVMeanLevel.
// False (TVSpectraCount 0) when a worker thread could not be started.
bool MB_TV_GetSpectra();

// Thread entry of one worker; returns 0.
int32_t MB_TV_GetSpectra_THREAD_PROC(TVWorkerParams* params);

// Test seam: makes the start of worker `k` fail (-1: none).
void MB_TV_FailWorkerStartForTesting(int32_t k);

}  // namespace mb
