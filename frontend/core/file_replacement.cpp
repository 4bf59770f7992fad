#include "frontend/core/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace quill {

namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

fs::path FinalTarget(fs::path path) {
  std::error_code error;
  for (int hop = 0; hop < kMostLinks && fs::is_symlink(path, error); ++hop) {
    const fs::path next = fs::read_symlink(path, error);
    if (error) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

// A new, empty file with a unique hidden name beside `target`; its name, or nothing (errno set).
// Made with mode 0666 so that the user's umask decides, as for any new file.
std::optional<std::string> CreateBeside(const fs::path& target) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
    const std::string name = (target.parent_path() / (".mimicbox-" + std::string(tag) + "-")).string() +
                             target.filename().string();
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// The content reaches the disk before the rename makes it the file.
bool Synced(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// A device or pipe is never replaced by a file; a folder fails at the rename.
bool IsSpecialFile(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

}  // namespace

std::string SystemFailure(const std::string& what, const std::string& path) {
  const int reason = errno;
  return "could not " + what + " '" + path + "': " + std::strerror(reason);
}

FileReplacement::FileReplacement(const std::string& path) : target_(FinalTarget(path).string()) {
  if (IsSpecialFile(target_)) {
    error_ = "could not replace '" + target_ + "': it is not a regular file";
  } else if (auto name = CreateBeside(target_)) {
    temporary_ = *name;
  } else {
    error_ = SystemFailure("create", target_);
  }
}

FileReplacement::~FileReplacement() {
  if (!committed_ && !temporary_.empty()) std::remove(temporary_.c_str());
}

std::optional<std::string> FileReplacement::Commit() {
  struct stat existing {};
  if (stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      chmod(temporary_.c_str(), existing.st_mode & 07777) != 0) {
    return SystemFailure("keep the permissions of", target_);
  }
  if (!Synced(temporary_)) return SystemFailure("write", target_);
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return SystemFailure("replace", target_);
  committed_ = true;
  return std::nullopt;
}

}  // namespace quill
