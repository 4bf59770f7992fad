// A stdio file that closes itself, with all-or-nothing reads and writes: a short transfer is
// a failure, and a write counts only once Close() has flushed it to the file system. The
// system's reason for the first failure is kept for the report.
#pragma once

#include <cstdio>
#include <string>

namespace mb {

class FileHandle {
 public:
  FileHandle(const std::string& path, const char* mode);
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  explicit operator bool() const { return file_ != nullptr; }

  // True when all `items` items were transferred.
  bool Write(const void* data, size_t size, size_t items);
  bool Read(void* data, size_t size, size_t items);
  // Reads up to `items` items; returns how many were read.
  size_t ReadSome(void* data, size_t size, size_t items);
  // Flushes and closes; false if anything written did not reach the file.
  bool Close();

  // The system's text for the first failure (open, transfer or close), or `otherwise` when the
  // system gave none (a read that met the end of the file).
  std::string Reason(const char* otherwise = "the system gave no reason") const;

 private:
  void KeepError(int error);

  std::FILE* file_;
  int error_ = 0;
};

}  // namespace mb
