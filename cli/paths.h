// Where mimicbox keeps its files, and the names it hands the engine.
#pragma once

#include <string>

namespace mb::cli {

// The per-user database the window also uses: $XDG_DATA_HOME (when absolute), else
// ~/.local/share, plus "Mimicbox/Harlow_v2.1.mbtv". Empty when neither can be found.
std::string DefaultDatabasePath();

// Where results that could not be written where asked are kept: the per-user folder plus
// "recovered". Empty when there is no per-user folder.
std::string RecoveryFolder();

// Creates the folder that will hold `path`; false (with a reason) when it cannot.
bool CreateParentFolder(const std::string& path, std::string& error);

// False, with the reason for the user in `problem`, when `path` cannot be handed to the engine
// as a name (client/engine_path.h). Checked before any work, so nothing is done for a result
// that could not be stored.
bool EngineTakesName(const std::string& path, std::string& problem);

}  // namespace mb::cli
