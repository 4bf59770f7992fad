// What a stored target-voice database holds, read from the headers of its four part files
// without loading it: whether it is there, its samples, records and mean level, and the sizes
// of the files. Reads files only, never the engine; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "mimicbox/mb_file_formats.h"

namespace mb::client {

// Both front ends' names: the per-user database (the base name of its parts), and the
// recording of the target voice it is built from when it is missing.
inline constexpr const char* kDatabaseFileName = "Harlow_v2.1.mbtv";
inline constexpr const char* kTargetVoiceFileName = "VoiceToImitate.wav";

struct DatabasePart {
  int32_t samples = 0;
  int16_t meanLevel = 0;
  int32_t records = 0;  // as the engine reads it: clamped to 0 … MB_TV_SPECTRA_CAPACITY
  uintmax_t bytes = 0;  // size of the file
};

struct DatabaseInfo {
  // All parts are there, each with the magic, sound counts and at least the bytes its header
  // describes. Otherwise `missingPart` names the first part that is not.
  bool present = false;
  std::string missingPart;
  std::array<DatabasePart, MB_TV_FILE_PARTS> parts{};
  // Over all parts; the mean level is the first part's (the engine writes one to all four).
  int64_t samples = 0;
  int64_t records = 0;
  int16_t meanLevel = 0;
  uintmax_t bytes = 0;
};

// The name of part `k` (0 … 3) of the database at `base`.
std::string DatabasePartName(const std::string& base, int k);

DatabaseInfo ReadDatabaseInfo(const std::string& base);

}  // namespace mb::client
