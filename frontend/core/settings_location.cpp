#include "frontend/core/settings_location.h"

#include <filesystem>

#include "frontend/core/file_path.h"

namespace quill {

namespace fs = std::filesystem;

std::string SettingsLocation::PerUser(const std::string& name) const {
  return GetFilePath(SettingsFilesPrefix + name, dataFolder_);
}

std::string SettingsLocation::ForReading(const std::string& name) const {
  std::string own = PerUser(name);
  std::error_code error;
  return fs::exists(own, error) ? own : FindDefault(name);
}

std::string SettingsLocation::FindDefault(const std::string& name) const {
  std::error_code error;
  if (fs::exists(name, error)) return name;
  for (const std::string& folder : program_.data) {
    const fs::path path = fs::path(folder) / name;
    if (fs::exists(path, error)) return path.string();
  }
  return name;
}

std::string SettingsLocation::DefaultFolderList() const {
  std::error_code error;
  std::string list = fs::current_path(error).string();
  for (const std::string& folder : program_.data) list += ", " + folder;
  return list;
}

}  // namespace quill
