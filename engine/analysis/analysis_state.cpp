/*
 * Single definitions of the target build's shared worker table and atomics.
 */
#include "engine/analysis/analysis_state.h"

namespace mb {

TVWorkerParam TVWorkerParams[kAnalysisWorkers];
std::atomic<int32_t> TVRecordsBegun{0};
std::atomic<bool> TVBuildAbandoned{false};
std::atomic<int32_t> TVFailingWorkerForTesting{-1};

}  // namespace mb
