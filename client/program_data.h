// The program's read-only data folder, <program's folder>/../share/mimicbox: the default target
// voice and the window's default settings files. Found from the program's own file, so a start
// from any folder finds it, installed (/usr/share/mimicbox) or in the build tree, which has the
// same layout under the build folder. Both front ends look a default file up the same way: the
// current folder first, then the data folder.
#pragma once

#include <string>
#include <vector>

namespace mb::client {

// The folder at `relative` from the running program's real file (through symbolic links);
// empty when that is no folder.
std::string FolderBesideProgram(const std::string& relative);

// The program's data folder, or none (a test program has none beside it).
std::vector<std::string> ProgramDataFolders();

// The default file `name`: the relative name when the current folder holds it, else its path in
// the first of `folders` that does; the relative name when none does.
std::string FindDefaultFile(const std::string& name, const std::vector<std::string>& folders);

// The folders FindDefaultFile looks in, for the user: the current folder's path first.
std::string DefaultFolderList(const std::vector<std::string>& folders);

}  // namespace mb::client
