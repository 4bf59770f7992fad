#include "engine/analysis/source_analysis.h"

// Work still to come: these return at once.
namespace mb {

void MB_SV_GetSpectra(const int16_t*, int32_t, SpectrumRecord*, int32_t& count) { count = 0; }
void MB_SV_Level() {}
void MB_SV_Analyse() {}

}  // namespace mb
