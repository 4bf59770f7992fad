/*
 * Builds the full paths of per-user files. UserDataFolder takes $XDG_DATA_HOME, or else
 * $HOME/.local/share, ignoring variables that are set but empty. GetFilePath puts the name in that
 * folder's Mimicbox/ subfolder, creating it on demand; if that fails it uses the data folder
 * itself, and with no data folder it uses "./".
 */
#include "frontend/core/file_path.h"

#include <cstdlib>
#include <filesystem>

namespace quill {

namespace {

std::string WithSeparator(std::string folder) {
  // Adds a slash only when none ends the text, so "a/" stays "a/" and "a" becomes "a/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::optional<std::string> NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<std::string> UserDataFolder() {
  if (auto data = NonEmptyVariable("XDG_DATA_HOME")) return data;
  if (auto home = NonEmptyVariable("HOME")) return WithSeparator(*home) + ".local/share";
  return std::nullopt;
}

std::string GetFilePath(const std::string& name, const std::optional<std::string>& dataFolder) {
  std::string folder = "./";
  if (dataFolder && !dataFolder->empty()) {
    folder = WithSeparator(*dataFolder);
    const std::string own = folder + "Mimicbox/";
    std::error_code error;
    std::filesystem::create_directories(own, error);
    // A failed creation leaves `folder` as the data folder itself, and the error codes keep both
    // calls from throwing.
    if (std::filesystem::is_directory(own, error)) folder = own;
  }
  return WithSeparator(folder) + name;
}

}  // namespace quill
