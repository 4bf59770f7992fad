// The stored target-voice database: four part files base.0 … base.3, each holding a quarter
// of the prepared samples and of the records. Format: docs/formats/database.md.
#pragma once

#include <string>

namespace mb {

// mb_sub_020: write the four parts; false if any part fails (no partial set is left behind).
bool MB_TV_SaveDatabase(const std::string& base);

// mb_sub_002: read the four parts and make TVFilteredSamples; a failed load leaves
// TVSampleCount and TVSpectraCount at 0.
bool MB_TV_LoadDatabase(const std::string& base);

}  // namespace mb
