// The names of the settings files: per-user files (prefix "Harlow_") under GetFilePath, read
// in preference to the read-only defaults of the same name in the current directory.
#pragma once

#include <optional>
#include <string>

namespace quill {

inline constexpr const char* SettingsFilesPrefix = "Harlow_";

class SettingsLocation {
 public:
  explicit SettingsLocation(std::optional<std::string> dataFolder) : dataFolder_(std::move(dataFolder)) {}

  // Where `name` is written for this user.
  std::string PerUser(const std::string& name) const;
  // The per-user file when it exists, else the default `name` in the current directory.
  std::string ForReading(const std::string& name) const;
  const std::optional<std::string>& dataFolder() const { return dataFolder_; }

 private:
  std::optional<std::string> dataFolder_;
};

}  // namespace quill
