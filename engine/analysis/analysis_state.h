// The analysis subsystem's engine-wide state: what the target-voice database build shares with
// its eight analysis workers for the length of one build. Defined once in analysis_state.cpp.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/spectrum_record.h"

namespace mb {

constexpr int32_t kAnalysisWorkers = MB_TV_BUILD_SLICES;

// What the build lends one worker: its slice of TVSamples, the records it fills and its
// result.
struct TVWorkerParam {
  int32_t baseOffset = 0;            // slice start in TVSamples
  const int16_t* samples = nullptr;  // TVSamples + baseOffset
  int32_t sampleCount = 0;           // slice length
  int16_t meanLevel = 0;             // out: mean |sample| of the slice
  SpectrumRecord* records = nullptr;
  // The slice's records, fixed before the start: its i-th position (i × 96) goes to record
  // firstRecord + i, for i < recordCount. The slices' records follow each other in slice order.
  int32_t firstRecord = 0;
  int32_t recordCount = 0;
  // Set by the build before the start; cleared (release) by the worker after its last write.
  std::atomic<bool> running{false};
};

// Written by the build before it starts the workers; during the build worker k alone writes
// entry k (its meanLevel, then running), and the build reads the results after seeing every
// running flag cleared (acquire).
extern TVWorkerParam TVWorkerParams[kAnalysisWorkers];

// Records begun by all workers together, for worker 0's progress estimate (relaxed: nothing
// else is published through it). Set to 0 by the build before the workers start.
extern std::atomic<int32_t> TVRecordsBegun;

// Raised by the build when a worker could not be started, so that the others stop early;
// cleared by the build before the workers start.
extern std::atomic<bool> TVBuildAbandoned;

// Test seam: the worker whose start fails (-1: none); set by a test, read by the build.
extern std::atomic<int32_t> TVFailingWorkerForTesting;

}  // namespace mb
