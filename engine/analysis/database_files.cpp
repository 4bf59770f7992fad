#include "engine/analysis/database_files.h"

// Work still to come: these return at once.
namespace mb {

bool MB_TV_SaveDatabase(const std::string&) { return false; }
bool MB_TV_LoadDatabase(const std::string&) { return false; }

}  // namespace mb
