#include "engine/synthesis/calculate.h"

// Work still to come: these return at once.
namespace mb {

void MB_FV_Calculate(const int16_t*, int32_t, const SpectrumRecord*, int32_t, int16_t*, int32_t& outputLength) { outputLength = 0; }
void MB_FV_Translate() {}
void MB_FV_SetEQGains(const double*) {}

}  // namespace mb
