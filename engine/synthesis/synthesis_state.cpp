#include "engine/synthesis/synthesis_state.h"

namespace mb {

MatchContextRecord MatchContext;
WorkerParam WorkerParams[kWorkerCount];
SearchStep WorkerStep = SearchStep::kPrepare;
bool WorkerRefreshIndex = false;

SearchRequest WorkerRequests[kWorkerCount];
SliceCandidates WorkerCandidates[kWorkerCount];

alignas(64) uint8_t SearchIndexFirst[kSearchIndexRows * kIndexCodes];
alignas(64) uint8_t SearchIndexSecond[kSearchIndexRows * kIndexCodes];
int32_t SearchIndexOffsets[kTVSpectraCapacity];
uint32_t SearchIndexGeneration = 0;
int32_t SearchIndexRecordCount = -1;

int16_t PaddedSource[kPaddedSourceCapacity];
int16_t SourceHighBand[kPaddedSourceCapacity];
int16_t Fragment[kFragmentSamples];

}  // namespace mb
