#include "client/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace mb::client {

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
    const std::string name =
        (target.parent_path() / (".mimicbox-" + std::string(tag) + "-")).string() +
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

// The content reaches the disk before the rename makes it the file, and the rename reaches it
// before the caller is told the file is written. A file system that cannot sync a folder
// (EINVAL) keeps its renames as it can.
bool Synced(const std::string& path, int flags = 0) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || (flags != 0 && errno == EINVAL);
  const int reason = errno;
  close(fd);
  errno = reason;
  return synced;
}

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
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
    reason_ = "it is not a regular file";
    error_ = "could not replace '" + target_ + "': " + reason_;
  } else if (auto name = CreateBeside(target_)) {
    temporary_ = *name;
  } else {
    error_ = Fail("create");
  }
}

std::string FileReplacement::Fail(const std::string& what) {
  reason_ = std::strerror(errno);
  return SystemFailure(what, target_);
}

FileReplacement::~FileReplacement() {
  if (!committed_ && !temporary_.empty()) std::remove(temporary_.c_str());
}

std::optional<std::string> FileReplacement::Commit() {
  struct stat existing {};
  if (stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      chmod(temporary_.c_str(), existing.st_mode & 07777) != 0) {
    return Fail("keep the permissions of");
  }
  if (!Synced(temporary_)) return Fail("write");
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail("replace");
  committed_ = true;
  if (!Synced(FolderOf(target_), O_DIRECTORY)) return Fail("write");
  return std::nullopt;
}

}  // namespace mb::client
