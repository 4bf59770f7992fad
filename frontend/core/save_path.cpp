/*
 * Keeps the save dialog's starting name and folder.
 */
#include "frontend/core/save_path.h"

#include <filesystem>

namespace quill {

std::string WithWavExtension(const std::string& path) {
  // Only a path without an extension gets ".wav": "take" becomes "take.wav", while "take.mp3"
  // stays as it is.
  return std::filesystem::path(path).extension().empty() ? path + ".wav" : path;
}

std::string SaveDialogStart::Suggestion() const {
  if (folder_.empty()) return name_;
  return (std::filesystem::path(folder_) / name_).string();
}

// Only the name is kept here; the folder changes only in Written.
void SaveDialogStart::Chosen(const std::string& path) { name_ = std::filesystem::path(path).filename().string(); }

void SaveDialogStart::Written(const std::string& path) {
  folder_ = std::filesystem::path(path).parent_path().string();
}

}  // namespace quill
