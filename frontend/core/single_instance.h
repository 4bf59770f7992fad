// One window per user: the first start holds a lock in the user's runtime folder and listens
// there; a later start finds the lock taken, asks the first to come to the front and ends.
// Here: where the lock and the listening socket are.
#pragma once

#include <string>
#include <sys/types.h>

namespace quill {

struct InstancePaths {
  std::string lock;
  std::string socket;
};

// In $XDG_RUNTIME_DIR when it is set (the desktop's private, per-user folder); else in the
// temporary folder, named with the user's id so that users do not meet.
InstancePaths WindowInstancePaths(const char* runtimeFolder, const char* temporaryFolder, uid_t user);

}  // namespace quill
