// The compact search index: per database record, the code ⌊√T⌋ of bands 0 … 127 and, in a
// second array, of bands 128 … 255 of half 0 (128 bytes each instead of 2408), and the
// sampleOffset. The search streams the first array, reads the second for the few candidates
// left, and the records themselves for fewer still.
//
// The index is rebuilt by the first search of a calculation after TVSpectraGeneration or
// TVSpectraCount has moved (every export that may change the database advances the
// generation); rows are rebuilt by the worker whose slice holds them (disjoint ranges, no
// lock).
#pragma once

#include <cstdint>

namespace mb {

// Rebuilds rows first … end − 1 of SearchIndexFirst, SearchIndexSecond and SearchIndexOffsets
// (synthesis_state.h) from TVSpectra.
void MB_RefreshSearchIndex(int32_t first, int32_t end);

}  // namespace mb
