// The test oracle of the search bounds: the bound of band_bounds.h and the codes of the search
// index written plainly from their definitions, one record at a time, with none of the
// engine's tables, lookups or vectors.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/spectrum_record.h"
#include "engine/synthesis/band_bounds.h"

namespace mb::test {

// The code of `value` in `scale`: the last interval that starts at or below it.
int32_t ReferenceCode(const CodeScale& scale, uint32_t value);

// The values a half's index rows are coded from: band values 0 … 63, then per group the sums
// of the least and the largest of each band and its two neighbours (Σhi3 first).
std::vector<uint32_t> ReferenceRowValues(const uint16_t* half);

// How a bound looks its terms up: by the code, or (coarse) taking the least term of the four
// codes that share code >> 2.
enum class Lookups { kFine, kCoarse };

// The bounds of target records targets[0 … count − 1] for weighted source bands `source` with
// row scales `scales` and scale s, in units of s: from the first halves only.
std::vector<uint32_t> ReferenceBounds(const uint16_t* source, const SpectrumRecord* targets,
                                      int32_t count, const CodeScale* scales, uint32_t s,
                                      Lookups lookups);

}  // namespace mb::test
