/*
 * Finds the data folder from the link to the running program's file and looks default files up
 * first in the current folder, then in the given folders. Failures of the filesystem calls are
 * reported through error codes and end as empty results, never as exceptions.
 */
#include "client/program_data.h"

#include <filesystem>

namespace mb::client {

namespace fs = std::filesystem;

std::string FolderBesideProgram(const std::string& relative) {
  std::error_code error;
  // The link names the program's real file, also when it was started through a symbolic link.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  // Without the link, no data folder is reported.
  if (error) return {};
  const fs::path folder = (program.parent_path() / relative).lexically_normal();
  return fs::is_directory(folder, error) ? folder.string() : std::string();
}

std::vector<std::string> ProgramDataFolders() {
  std::string data = FolderBesideProgram(MB_DATA_FROM_PROGRAM);
  if (data.empty()) return {};
  return {std::move(data)};
}

std::string FindDefaultFile(const std::string& name, const std::vector<std::string>& folders) {
  std::error_code error;
  // The name is returned as given, still relative, so it is opened from the current folder.
  if (fs::exists(name, error)) return name;
  for (const std::string& folder : folders) {
    const fs::path path = fs::path(folder) / name;
    if (fs::exists(path, error)) return path.string();
  }
  // Nothing found anywhere: the relative name, so a later open reports the file as missing in the
  // current folder.
  return name;
}

std::string DefaultFolderList(const std::vector<std::string>& folders) {
  std::error_code error;
  // If the current folder cannot be read, its entry in the list is empty.
  std::string list = fs::current_path(error).string();
  for (const std::string& folder : folders) list += ", " + folder;
  return list;
}

}  // namespace mb::client
