// The read-only folders of the running program: its data folder (client/program_data.h: default
// settings files and the default target voice) and its user guide. Found from the program's own
// file, so a start from any folder finds them, installed (<prefix>/share/doc/mimicbox/guide) or
// in the build tree, which has the same layout under the build folder.
#pragma once

#include <string>
#include <vector>

namespace quill {

struct ProgramFolders {
  std::vector<std::string> data;  // where defaults are looked for after the current directory
  std::string guide;              // the user guide's folder (index.html)
};

// The folders beside the running program; a folder that does not exist is left out (the guide
// then falls back to the source tree's).
ProgramFolders FindProgramFolders();

}  // namespace quill
