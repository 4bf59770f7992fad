// A private program folder (made the current directory, for the default settings files) and
// a private user data folder, both removed afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "frontend/core/settings_location.h"
#include "frontend/core/text_file.h"
#include "tests/support/test_support.h"

namespace quill::test {

class FrontendFiles {
 public:
  explicit FrontendFiles(bool withDefaults) : previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(program());
    std::filesystem::create_directories(data() + "/Mimicbox");
    if (withDefaults) {
      for (const char* name : {"MB_Settings.txt", "EQSettings.txt", "EQProfile1.txt", "EQProfile2.txt", "EQProfile3.txt"}) {
        std::filesystem::copy_file(std::string(MB_FRONTEND_DATA_DIR) + "/" + name, program() / name);
      }
    }
    std::filesystem::current_path(program());
  }
  ~FrontendFiles() { std::filesystem::current_path(previous_); }
  FrontendFiles(const FrontendFiles&) = delete;
  FrontendFiles& operator=(const FrontendFiles&) = delete;

  std::filesystem::path program() const { return temp_.path() / "program"; }
  std::string data() const { return (temp_.path() / "data").string(); }
  // The window's files: the private data folder, and the program's folders as a test program
  // finds them (no data folder beside it, the source tree's guide).
  SettingsLocation Location() const { return SettingsLocation(data(), FindProgramFolders()); }
  // A per-user file by its full name ("Harlow_…").
  std::string User(const std::string& name) const { return data() + "/Mimicbox/" + name; }

  static std::vector<std::string> Lines(const std::string& path) { return ReadTextLines(path).lines; }
  static void Write(const std::string& path, const std::vector<std::string>& lines) { WriteTextLines(path, lines); }

 private:
  mb::test::TempDir temp_;
  std::filesystem::path previous_;
};

}  // namespace quill::test
