/*
 * Finds mimicbox's per-user folder from the environment and derives the database and recovery
 * paths from it. It also creates parent folders and turns the engine's refusal of a name into a
 * user message.
 */
#include "cli/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "client/database_info.h"
#include "client/engine_path.h"

namespace mb::cli {

namespace {

// $XDG_DATA_HOME/Mimicbox, or ~/.local/share/Mimicbox; empty when neither can be found.
std::filesystem::path UserFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored and HOME is used instead. An empty HOME counts as missing.
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "Mimicbox";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    return std::filesystem::path(home) / ".local" / "share" / "Mimicbox";
  return {};
}

}  // namespace

std::string DefaultDatabasePath() {
  const std::filesystem::path folder = UserFolder();
  return folder.empty() ? std::string() : (folder / client::kDatabaseFileName).string();
}

std::string RecoveryFolder() {
  const std::filesystem::path folder = UserFolder();
  return folder.empty() ? std::string() : (folder / "recovered").string();
}

bool CreateParentFolder(const std::string& path, std::string& error) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare name like "out.wav" has no parent to create.
  if (parent.empty()) return true;
  std::error_code code;
  // An existing folder is no error for create_directories.
  std::filesystem::create_directories(parent, code);
  if (code) {
    error = "cannot create folder " + parent.string() + ": " + code.message();
    return false;
  }
  return true;
}

bool EngineTakesName(const std::string& path, std::string& problem) {
  std::string refusal;
  // EnginePath fills `refusal` when it declines the name; that reason is passed on to the user.
  if (client::EnginePath(path, &refusal)) return true;
  problem = "cannot hand the name '" + path + "' to the engine: " + refusal;
  return false;
}

}  // namespace mb::cli
