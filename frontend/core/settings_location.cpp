#include "frontend/core/settings_location.h"

#include <filesystem>

#include "frontend/core/file_path.h"

namespace quill {

std::string SettingsLocation::PerUser(const std::string& name) const {
  return GetFilePath(SettingsFilesPrefix + name, dataFolder_);
}

std::string SettingsLocation::ForReading(const std::string& name) const {
  std::string own = PerUser(name);
  std::error_code error;
  return std::filesystem::exists(own, error) ? own : name;
}

}  // namespace quill
