#include "engine/synthesis/search_index.h"

#include <algorithm>
#include <array>

#include "engine/core/engine_state.h"
#include "engine/synthesis/band_distance.h"
#include "engine/synthesis/synthesis_state.h"

namespace mb {

namespace {

const std::array<uint8_t, 65536>& CodeTable() {
  static const std::array<uint8_t, 65536> table = [] {
    std::array<uint8_t, 65536> t{};
    for (int32_t v = 0; v < 65536; ++v) t[v] = MB_BandCode(static_cast<uint16_t>(v));
    return t;
  }();
  return table;
}

}  // namespace

void MB_RefreshSearchIndex(int32_t first, int32_t end) {
  const std::array<uint8_t, 65536>& code = CodeTable();
  for (int32_t i = std::max(first, 0); i < std::min(end, kTVSpectraCapacity); ++i) {
    uint8_t* firstRow = SearchIndexFirst + static_cast<int64_t>(i) * kIndexCodes;
    uint8_t* secondRow = SearchIndexSecond + static_cast<int64_t>(i) * kIndexCodes;
    const uint16_t* bands = TVSpectra[i].bands;
    for (int32_t k = 0; k < kIndexCodes; ++k) {
      firstRow[k] = code[bands[k]];
      secondRow[k] = code[bands[kIndexCodes + k]];
    }
    SearchIndexOffsets[i] = TVSpectra[i].sampleOffset;
  }
}

}  // namespace mb
