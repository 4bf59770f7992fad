#include "engine/files/file_handle.h"

#include <sys/stat.h>

namespace mb {

FileHandle::FileHandle(const std::string& path, const char* mode)
    : file_(std::fopen(path.c_str(), mode)) {
  // A directory opens for reading on Linux but is no file of ours.
  struct stat info;
  if (file_ != nullptr && (fstat(fileno(file_), &info) != 0 || S_ISDIR(info.st_mode))) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

FileHandle::~FileHandle() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileHandle::Write(const void* data, size_t size, size_t items) {
  return file_ != nullptr && std::fwrite(data, size, items, file_) == items;
}

bool FileHandle::Read(void* data, size_t size, size_t items) {
  return ReadSome(data, size, items) == items;
}

size_t FileHandle::ReadSome(void* data, size_t size, size_t items) {
  return file_ != nullptr ? std::fread(data, size, items, file_) : 0;
}

bool FileHandle::Close() {
  if (file_ == nullptr) return false;
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return flushed && closed;
}

}  // namespace mb
