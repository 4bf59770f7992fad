/*
 * Locates the program's read-only data and guide folders.
 */
#include "frontend/core/program_folders.h"

#include "client/program_data.h"

namespace quill {

ProgramFolders FindProgramFolders() {
  const std::string guide = mb::client::FolderBesideProgram(MB_GUIDE_FROM_PROGRAM);
  // When FolderBesideProgram gives an empty guide path, MB_SOURCE_GUIDE_DIR is used instead.
  return {mb::client::ProgramDataFolders(), guide.empty() ? MB_SOURCE_GUIDE_DIR : guide};
}

}  // namespace quill
