// Where the window's files are: the per-user files (settings prefixed "Harlow_", the database)
// under GetFilePath, and the program's read-only defaults of the same names, looked up in the
// current directory first, then in the program's data folders (program_folders.h).
#pragma once

#include <optional>
#include <string>

#include "frontend/core/program_folders.h"

namespace quill {

inline constexpr const char* SettingsFilesPrefix = "Harlow_";

class SettingsLocation {
 public:
  explicit SettingsLocation(std::optional<std::string> dataFolder, ProgramFolders program = {})
      : dataFolder_(std::move(dataFolder)), program_(std::move(program)) {}

  // Where the settings file `name` is written for this user.
  std::string PerUser(const std::string& name) const;
  // The per-user settings file when it exists, else the default `name` (FindDefault).
  std::string ForReading(const std::string& name) const;
  // The default file `name`: in the current directory when it is there (the relative name),
  // else in the first data folder that holds it; the relative name when none does
  // (client/program_data.h, as the tool looks for the target voice).
  std::string FindDefault(const std::string& name) const;
  // The folders FindDefault looks in, for the user: the current directory's path first.
  std::string DefaultFolderList() const;

  const std::optional<std::string>& dataFolder() const { return dataFolder_; }
  const ProgramFolders& program() const { return program_; }

 private:
  std::optional<std::string> dataFolder_;
  ProgramFolders program_;
};

}  // namespace quill
