/*
 * Wraps a stdio FILE so that each failure records a system error number, and only the first
 * nonzero one is kept in error_ for Reason. Once the constructor or Close has left file_ null,
 * transfers return false or 0 and the destructor does nothing.
 */
#include "engine/files/file_handle.h"

#include <sys/stat.h>

#include <cerrno>

#include "engine/core/start_failure.h"

namespace mb {

FileHandle::FileHandle(const std::string& path, const char* mode)
    : file_(std::fopen(path.c_str(), mode)) {
  if (file_ == nullptr) KeepError(errno);
  // A directory opens for reading on Linux but is no file of ours.
  struct stat info;
  if (file_ != nullptr && (fstat(fileno(file_), &info) != 0 || S_ISDIR(info.st_mode))) {
    std::fclose(file_);
    file_ = nullptr;
    KeepError(EISDIR);
  }
}

FileHandle::~FileHandle() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileHandle::KeepError(int error) {
  if (error_ == 0) error_ = error;
}

bool FileHandle::Write(const void* data, size_t size, size_t items) {
  if (file_ == nullptr) return false;
  // errno is cleared first so that a short write with no system error is kept as EIO rather than
  // as a stale errno.
  errno = 0;
  if (std::fwrite(data, size, items, file_) == items) return true;
  KeepError(errno != 0 ? errno : EIO);
  return false;
}

bool FileHandle::Read(void* data, size_t size, size_t items) {
  return ReadSome(data, size, items) == items;
}

size_t FileHandle::ReadSome(void* data, size_t size, size_t items) {
  if (file_ == nullptr) return 0;
  errno = 0;
  const size_t got = std::fread(data, size, items, file_);
  // A short count at the end of the file sets no stream error, so error_ stays 0 and Reason gives
  // its fallback text.
  if (got < items && std::ferror(file_)) KeepError(errno != 0 ? errno : EIO);
  return got;
}

bool FileHandle::Close() {
  if (file_ == nullptr) return false;
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  if (!flushed) KeepError(errno != 0 ? errno : EIO);
  errno = 0;
  const bool closed = std::fclose(file_) == 0;
  if (!closed) KeepError(errno != 0 ? errno : EIO);
  file_ = nullptr;
  return flushed && closed;
}

std::string FileHandle::Reason(const char* otherwise) const {
  return error_ != 0 ? MB_ErrorNumberReason(error_) : otherwise;
}

}  // namespace mb
