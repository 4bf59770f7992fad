#include "frontend/core/save_path.h"

#include <filesystem>

namespace quill {

std::string WithWavExtension(const std::string& path) {
  return std::filesystem::path(path).extension().empty() ? path + ".wav" : path;
}

}  // namespace quill
