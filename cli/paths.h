// Where mimicbox keeps its files, and a private scratch folder.
#pragma once

#include <filesystem>
#include <string>

namespace mb::cli {

// The per-user database the window also uses: $XDG_DATA_HOME (when absolute), else
// ~/.local/share, plus "Mimicbox/Harlow_v2.1.mbtv". Empty when neither can be found.
std::string DefaultDatabasePath();

// Creates the folder that will hold `path`; false (with a reason) when it cannot.
bool CreateParentFolder(const std::string& path, std::string& error);

// A path as the UTF-16 the engine's exports take; bytes that are not UTF-8 make it one the
// engine refuses.
std::u16string Utf16Path(const std::string& path);

// A fresh folder under the system's temporary folder, removed with its contents at the end.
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

}  // namespace mb::cli
