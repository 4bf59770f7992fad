#include "engine/analysis/database_build.h"

// Work still to come: these return at once.
namespace mb {

bool MB_TV_BuildDatabase(bool, bool) { return false; }
void MB_TV_GetSpectra() {}

}  // namespace mb
