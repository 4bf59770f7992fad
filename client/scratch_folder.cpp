/*
 * Creates a unique folder with mkdtemp and deletes it recursively on destruction.
 */
#include "client/scratch_folder.h"

#include <stdlib.h>

#include <system_error>

namespace mb::client {

ScratchFolder::ScratchFolder() {
  std::error_code code;
  std::string pattern = (std::filesystem::temp_directory_path(code) / "mimicbox-XXXXXX").string();
  // mkdtemp fills in the X's in place with mode 0700; on failure path_ stays empty, so ok() is
  // false and the destructor removes nothing.
  if (!code && mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace mb::client
