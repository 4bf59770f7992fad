#include "frontend/core/sound_saving.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "client/engine_path.h"
#include "client/file_replacement.h"

namespace quill {

namespace {

// The engine writes the WAV header first: a file of no more than it holds no sound.
constexpr uintmax_t kWavHeaderBytes = 44;

// A test write of some bytes to the end of `file` and down to the disk; false, errno set, when
// the system refuses it (full disk, quota, size limit).
bool ProbeWrite(const std::string& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  const std::vector<char> zeros(64 * 1024);
  const bool written = write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size()) && fsync(fd) == 0;
  const int reason = errno;
  close(fd);
  errno = reason;
  return written;
}

// The engine's export gives no reason for a failed write; the file it left shows one.
std::string WriteFailure(const mb::client::FileReplacement& file) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file.temporary(), error);
  if (!ProbeWrite(file.temporary())) return mb::client::SystemFailure("write", file.target());
  if (!error && size <= kWavHeaderBytes) return "could not write '" + file.target() + "': there is no sound to save";
  return "could not write '" + file.target() + "'";
}

// Why the engine cannot be handed `path` as a name, or nothing.
std::optional<std::string> NameRefusal(const std::string& path) {
  std::string refusal;
  if (mb::client::EnginePath(path, &refusal)) return std::nullopt;
  return "The file name cannot be used: " + refusal + ".";
}

struct Attempt {
  std::optional<std::string> failure;
  bool soundWritten = false;  // the sound is complete in the temporary file
};

Attempt WriteReplacing(const std::string& path, const SoundWriter& write) {
  mb::client::FileReplacement file(path);
  if (!file.ok()) return {file.error()};
  if (auto refusal = NameRefusal(file.temporary())) return {refusal};
  if (!write(file.temporary())) return {WriteFailure(file)};
  return {file.Commit(), true};
}

}  // namespace

SaveOutcome SaveSound(const std::string& path, const SoundWriter& write, const std::string& recoveryPath) {
  if (auto refusal = NameRefusal(path)) return {false, *refusal, {}};
  const Attempt attempt = WriteReplacing(path, write);
  if (!attempt.failure) return {true, {}, {}};
  // Only putting the finished sound in place failed: it goes to the recovery file instead.
  const bool recovered = attempt.soundWritten && !WriteReplacing(recoveryPath, write).failure;
  return {false, *attempt.failure, recovered ? recoveryPath : std::string()};
}

}  // namespace quill
