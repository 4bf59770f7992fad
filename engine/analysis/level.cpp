#include "engine/analysis/level.h"

// Work still to come: these return at once.
namespace mb {

void MB_NormaliseLevel(int16_t*, int32_t, int32_t) {}
void MB_TV_Level() {}
void MB_TV_Shape(bool, bool) {}

}  // namespace mb
