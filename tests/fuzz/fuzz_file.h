// Fuzz input handed to the readers as a file: the readers take paths, so every input is
// written to files in one private folder that lives as long as the process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"

namespace mb::fuzz {

inline const std::string& FuzzFolder() {
  static const test::TempDir folder;
  static const std::string path = folder.path().string();
  return path;
}

// Writes the input to FuzzFolder()/name and returns the path.
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = FuzzFolder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  return path;
}

// Aborts with a message when an invariant of a reader is broken.
inline void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace mb::fuzz
