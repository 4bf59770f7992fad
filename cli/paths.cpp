#include "cli/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "client/database_info.h"
#include "client/engine_path.h"

namespace mb::cli {

std::string DefaultDatabasePath() {
  std::filesystem::path data;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    data = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return (data / "Mimicbox" / client::kDatabaseFileName).string();
}

bool CreateParentFolder(const std::string& path, std::string& error) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code code;
  std::filesystem::create_directories(parent, code);
  if (code) {
    error = "cannot create folder " + parent.string() + ": " + code.message();
    return false;
  }
  return true;
}

bool EngineTakesName(const std::string& path, std::string& problem) {
  std::string refusal;
  if (client::EnginePath(path, &refusal)) return true;
  problem = "cannot hand the name '" + path + "' to the engine: " + refusal;
  return false;
}

}  // namespace mb::cli
