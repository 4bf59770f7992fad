// The stored target-voice database: four part files base.0 … base.3, each holding a quarter
// of the prepared samples and of the records. Format: docs/formats/database.md.
// Runs on the caller's thread and reports progress there.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/spectrum_record.h"

namespace mb {

// The longest base name, in UTF-16 code units (the part names must fit 1024 units).
constexpr size_t kMaxDatabaseBaseName = 1020;

// mb_sub_020: write the four parts; false if any part fails (no partial set is left behind).
bool MB_TV_SaveDatabase(const std::string& base);

// mb_sub_002: read the four parts and make TVFilteredSamples; a failed load leaves
// TVSampleCount and TVSpectraCount at 0.
bool MB_TV_LoadDatabase(const std::string& base);

// One part: the samples, the mean level and the records. `progressBase` is 0, 25, 50 or 75.
// False when the file cannot be made or any write is short.
bool MB_TV_WriteMBTVFile(const std::string& name, const int16_t* samples, int32_t sampleCount,
                         const SpectrumRecord* records, int32_t recordCount, int16_t meanLevel,
                         int32_t progressBase);

// Room a part may fill at its destinations.
struct MBTVCapacity {
  int32_t samples;
  int32_t records;
};

// Reads one part; the mean level goes straight into TVMeanLevel. A record count above the
// database capacity is clamped to it, a negative one reads as 0. False on a missing file,
// wrong magic, short read, a negative sample count, an extra-word count outside 0 … 1024, or
// counts that exceed `room`.
bool MB_TV_ReadMBTVFile(const std::string& name, int16_t* samples, SpectrumRecord* records,
                        MBTVCapacity room, int32_t progressBase, int32_t& sampleCount,
                        int32_t& recordCount);

}  // namespace mb
