#include "engine/synthesis/search_index.h"

#include <algorithm>

#include "engine/core/engine_state.h"
#include "engine/synthesis/band_distance.h"

namespace mb {

namespace {

// Static storage: untouched pages cost nothing, and nothing is destroyed at exit.
alignas(64) uint16_t gBands[(kTVSpectraCapacity + 1) * kPrefixWords];
int32_t gOffsets[kTVSpectraCapacity];

}  // namespace

void MB_RefreshSearchIndex(int32_t first, int32_t end) {
  for (int32_t i = std::max(first, 0); i < std::min(end, kTVSpectraCapacity); ++i) {
    std::copy_n(TVSpectra[i].bands, kPrefixWords, gBands + static_cast<int64_t>(i) * kPrefixWords);
    gOffsets[i] = TVSpectra[i].sampleOffset;
  }
}

const uint16_t* MB_SearchIndexBands() { return gBands; }
const int32_t* MB_SearchIndexOffsets() { return gOffsets; }

}  // namespace mb
