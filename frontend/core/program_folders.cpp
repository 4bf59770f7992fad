#include "frontend/core/program_folders.h"

#include <filesystem>

namespace quill {

namespace fs = std::filesystem;

ProgramFolders FindProgramFolders() {
  ProgramFolders folders{{}, MB_SOURCE_GUIDE_DIR};
  std::error_code error;
  // The link names the program's real file, also when it was started through a symbolic link.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return folders;
  const fs::path data = (program.parent_path() / MB_DATA_FROM_PROGRAM).lexically_normal();
  if (fs::is_directory(data, error)) folders.data.push_back(data.string());
  const fs::path guide = (program.parent_path() / MB_GUIDE_FROM_PROGRAM).lexically_normal();
  if (fs::is_directory(guide, error)) folders.guide = guide.string();
  return folders;
}

}  // namespace quill
