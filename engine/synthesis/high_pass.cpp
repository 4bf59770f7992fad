#include "engine/synthesis/high_pass.h"

// Work still to come: these return at once.
namespace mb {

void MB_HighPass(const int16_t*, int32_t, int16_t*, int32_t, MB_HighPassProgress) {}
void MB_SV_HighPass() {}
void MB_TV_HighPass() {}

}  // namespace mb
