#include "engine/synthesis/low_pass.h"

// Work still to come: these return at once.
namespace mb {

void MB_TV_LowPass(const int16_t*, int32_t, int16_t*) {}

}  // namespace mb
