/*
 * Defines each synthesis global declared in synthesis_state.h once, with its starting value: the
 * step at kPrepare, an empty batch that is not bounded, and a search index that was never built
 * (record count -1, generation 0, not coded).
 */
#include "engine/synthesis/synthesis_state.h"

namespace mb {

MatchContextRecord MatchContext;
WorkerParam WorkerParams[kWorkerCount];
SearchStep WorkerStep = SearchStep::kPrepare;

int32_t BatchCount = 0;
uint16_t BatchSources[kMaxBatch][2 * kHalfStride];
uint32_t BatchScales[kMaxBatch];
SearchItem WorkerItem;
BoundTables BatchTables[kMaxBatch];
// Aligned to 64 bytes like the index codes; each batch row spans whole blocks, so the bounds of
// block b begin at b × kBlockRecords.
alignas(64) uint16_t SearchBounds[kMaxBatch][kIndexBlocks * kBlockRecords];
bool BatchBounded = false;

SearchRequest WorkerRequests[kWorkerCount];
SliceCandidates WorkerCandidates[kWorkerCount];
RowMaxima WorkerRowMaxima[kWorkerCount];
uint32_t WorkerStepStates[kWorkerCount];

alignas(64) uint8_t SearchIndexCodes[kIndexBlocks][kIndexRows][kBlockRecords];
CodeScale SearchIndexScales[kIndexRows];
uint8_t SearchIndexCodeLookup[kIndexRows][65536];
int32_t SearchIndexOffsets[kTVSpectraCapacity];
uint32_t SearchIndexGeneration = 0;
int32_t SearchIndexRecordCount = -1;
bool SearchIndexCoded = false;

int16_t PaddedSource[kPaddedSourceCapacity];
int16_t SourceHighBand[kPaddedSourceCapacity];
int16_t Fragment[kFragmentSamples];

}  // namespace mb
