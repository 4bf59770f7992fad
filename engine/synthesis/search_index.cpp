#include "engine/synthesis/search_index.h"

#include <algorithm>
#include <array>

#include "engine/core/engine_state.h"
#include "engine/synthesis/band_distance.h"

namespace mb {

namespace {

// Static storage: untouched pages cost nothing, and nothing is destroyed at exit.
constexpr int64_t kRows = kTVSpectraCapacity + 1;
alignas(64) uint8_t gFirst[kRows * kIndexCodes];
alignas(64) uint8_t gSecond[kRows * kIndexCodes];
int32_t gOffsets[kTVSpectraCapacity];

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
    uint8_t* first = gFirst + static_cast<int64_t>(i) * kIndexCodes;
    uint8_t* second = gSecond + static_cast<int64_t>(i) * kIndexCodes;
    const uint16_t* bands = TVSpectra[i].bands;
    for (int32_t k = 0; k < kIndexCodes; ++k) {
      first[k] = code[bands[k]];
      second[k] = code[bands[kIndexCodes + k]];
    }
    gOffsets[i] = TVSpectra[i].sampleOffset;
  }
}

const uint8_t* MB_SearchIndexFirst() { return gFirst; }
const uint8_t* MB_SearchIndexSecond() { return gSecond; }
const int32_t* MB_SearchIndexOffsets() { return gOffsets; }

}  // namespace mb
