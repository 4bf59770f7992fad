// The target-voice database for the commands that need one: where it is, loading it, and
// building and storing it from a target voice (saying first where it goes and how large it
// will be, and refusing when the disk lacks the room). Engine operations: main thread.
#pragma once

#include <string>

#include "cli/options.h"

namespace mb::cli {

// The database named by --db, or the per-user one; false with the reason when there is none.
bool DatabaseBase(const Options& options, std::string& base, std::string& error);

// The target voice named by --voice, or the default one: in the current folder, else in the
// program's data folder (client/program_data.h).
std::string TargetVoice(const Options& options);

// Reads the target voice (cut to what the engine takes, with a warning; a short one is warned
// about too), builds the database and stores it at `base`.
bool BuildDatabase(const std::string& voice, const std::string& base, std::string& error);

// Loads the database at `base`, or builds and stores it from `voice` when it cannot be loaded.
// Without either, `error` says what is missing and how to supply it.
bool LoadOrBuildDatabase(const std::string& base, const std::string& voice, std::string& error);

}  // namespace mb::cli
