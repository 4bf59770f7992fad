// Where the per-user files live: the user's data folder plus "Mimicbox/", created on demand;
// the folder itself when that cannot be made; the current directory ("./") without one.
#pragma once

#include <optional>
#include <string>

namespace quill {

// $XDG_DATA_HOME, else $HOME/.local/share; nothing when neither is set or both are empty.
std::optional<std::string> UserDataFolder();

// Full path of the per-user file `name` under `dataFolder` (see above).
std::string GetFilePath(const std::string& name, const std::optional<std::string>& dataFolder);

}  // namespace quill
