// The test oracle: the imitation calculation and the workers' search written plainly, step by
// step, on one thread (worker 0 … 7 in turn), with the distance accumulated in double. At a
// quality Q > 1 every worker draws its strides from the generator state of the record's start,
// and the state after the record is the last worker's.
// It reads the database from the engine state (TVSpectra, TVFilteredSamples …) and keeps
// its own joining state, so it can run beside the engine on the same input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/spectrum_record.h"

namespace mb::test {

struct ReferenceState {
  double gains[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  int32_t lastMatchIndex = -1;
  int16_t previousTail[512] = {};
  int32_t bandShift = 0;
  int32_t quality = 1;
  uint32_t stepState = 0;
};

struct ReferenceOutcome {
  std::vector<int16_t> output;
  std::vector<int32_t> matches;  // chosen record per source record (−1: none)
  std::vector<std::string> messages;
  std::vector<int32_t> percentages;
};

// The literal version of the worker's distance step for one candidate, rejection included:
// returns a value >= best when rejected.
double ReferenceDistance(const uint16_t* sourceBands, const SpectrumRecord& target,
                         int32_t bandCount, int32_t shift, double best);

// One worker's search over its slice; index −1 when nothing was found. At quality Q > 1 the
// candidates are drawn by strides from `stepState`, which is advanced.
void ReferenceWorkerSearch(int32_t worker, const uint16_t* sourceBands, int32_t bandCount,
                           int32_t shift, int32_t lastMatch, double& bestError,
                           int32_t& bestIndex, int32_t quality = 1, uint32_t* stepState = nullptr);

// The whole calculation.
ReferenceOutcome ReferenceCalculate(const int16_t* source, int32_t L,
                                    const SpectrumRecord* records, int32_t n,
                                    ReferenceState& state);

}  // namespace mb::test
