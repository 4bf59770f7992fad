/*
 * Resolves the paths of the window's settings files: reading prefers the user's own file and
 * otherwise falls back to the program's default of the same name.
 */
#include "frontend/core/settings_location.h"

#include <filesystem>

#include "client/program_data.h"
#include "frontend/core/file_path.h"

namespace quill {

namespace fs = std::filesystem;

std::string SettingsLocation::PerUser(const std::string& name) const {
  // The per-user file carries the "Harlow_" prefix, while FindDefault looks up the bare name.
  return GetFilePath(SettingsFilesPrefix + name, dataFolder_);
}

std::string SettingsLocation::ForReading(const std::string& name) const {
  std::string own = PerUser(name);
  std::error_code error;
  // An error from exists counts as absent, so the default is read instead.
  return fs::exists(own, error) ? own : FindDefault(name);
}

std::string SettingsLocation::FindDefault(const std::string& name) const {
  return mb::client::FindDefaultFile(name, program_.data);
}

// The list is built from the same data folders FindDefault searches.
std::string SettingsLocation::DefaultFolderList() const { return mb::client::DefaultFolderList(program_.data); }

}  // namespace quill
