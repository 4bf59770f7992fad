// The compact search index: bands 0 … 63 of half 0 and the sampleOffset of every database
// record, 132 bytes a record instead of 2408, streamed first by the search (its part of the
// distance is a lower bound that drops most candidates).
//
// The database build and load do not tell the synthesis when TVSpectra changes, so every
// imitation calculation refreshes the rows it will read at the start of its first search;
// rows are copied by the worker whose slice holds them (disjoint ranges, no lock).
#pragma once

#include <cstdint>

namespace mb {

// Copies rows first … end − 1 from TVSpectra.
void MB_RefreshSearchIndex(int32_t first, int32_t end);

// Row i at MB_SearchIndexBands() + i * kPrefixWords; one spare row follows the last.
const uint16_t* MB_SearchIndexBands();
const int32_t* MB_SearchIndexOffsets();

}  // namespace mb
