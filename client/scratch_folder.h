// A fresh private folder under the system's temporary folder, removed with its contents when
// the object goes: where samples wait in a file on their way into or out of the engine.
#pragma once

#include <filesystem>
#include <string>

namespace mb::client {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace mb::client
