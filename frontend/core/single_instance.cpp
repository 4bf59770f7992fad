/*
 * Derives the lock and socket paths used to keep one window per user.
 */
#include "frontend/core/single_instance.h"

#include <filesystem>

namespace quill {

InstancePaths WindowInstancePaths(const char* runtimeFolder, const char* temporaryFolder, uid_t user) {
  std::filesystem::path folder;
  std::string name = "mimicbox-window";
  // A null or empty runtime folder falls back to the temporary folder, then to "/tmp"; only then
  // does the user id join the name.
  if (runtimeFolder != nullptr && *runtimeFolder != '\0') {
    folder = runtimeFolder;
  } else {
    folder = temporaryFolder != nullptr && *temporaryFolder != '\0' ? temporaryFolder : "/tmp";
    name += "-" + std::to_string(user);
  }
  // Example: no folders given, user 1000: "/tmp/mimicbox-window-1000.lock" and
  // "/tmp/mimicbox-window-1000.socket".
  return {(folder / (name + ".lock")).string(), (folder / (name + ".socket")).string()};
}

}  // namespace quill
