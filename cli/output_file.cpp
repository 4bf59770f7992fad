/*
 * Sends a command's sound to a file or to standard output. Prepare must run first: it stores path_
 * and type_ and checks the destination before any work. Deliver then writes either through a file
 * replacement or through a scratch file copied to stdout. When that fails, Recover keeps the
 * samples as a WAV in the recovery folder and the message says where.
 */
#include "cli/output_file.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/paths.h"
#include "client/file_replacement.h"
#include "client/scratch_folder.h"

namespace mb::cli {

namespace {

namespace fs = std::filesystem;

std::string Reason(int error) { return std::strerror(error); }

// Copies in 64 KiB blocks. Inner loop: write may take only part of a block, so it resumes at the
// offset written; a write interrupted by a signal is retried.
bool CopyToStandardOutput(const std::string& file, std::string& reason) {
  std::ifstream in(file, std::ios::binary);
  char buffer[1 << 16];
  // The last block is shorter than the buffer and ends the stream, but gcount still reports it, so
  // it is written before the loop stops.
  while (in) {
    in.read(buffer, sizeof buffer);
    for (std::streamsize at = 0; at < in.gcount();) {
      const ssize_t wrote =
          write(STDOUT_FILENO, buffer + at, static_cast<size_t>(in.gcount() - at));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        reason = Reason(errno);
        return false;
      }
      at += wrote;
    }
  }
  return true;
}

}  // namespace

bool OutputFile::Prepare(const std::string& path, const std::optional<std::string>& type,
                         std::string& problem, bool& usage) {
  path_ = path;
  // usage stays true only while the type is undecided, so later failures (name, folder, temporary
  // file) count as failures, not bad usage.
  usage = true;
  // --type wins. Then "-" defaults to WAV, and otherwise the extension decides: "take.flac" gives
  // FLAC.
  const auto chosen = type                 ? client::AudioTypeOfWord(*type)
                      : ToStandardOutput() ? std::optional(client::AudioType::kWav)
                                           : client::AudioTypeOfName(path);
  if (!chosen) {
    problem = type ? "--type takes wav, flac, ogg or mp3, not '" + *type + "'"
                   : "cannot tell the type of " + path +
                         " from its name: use .wav, .flac, .ogg or .mp3, or --type";
    return false;
  }
  type_ = *chosen;
  usage = false;
  // Standard output needs none of the file checks below.
  if (ToStandardOutput()) return true;
  if (!EngineTakesName(path, problem)) return false;
  std::error_code code;
  if (fs::is_directory(path, code)) {
    problem = "cannot write " + path + ": it is a folder";
    return false;
  }
  // The temporary file the write will use, made and removed again.
  const client::FileReplacement trial(path);
  if (!trial.ok()) problem = "cannot write " + path + ": " + trial.reason();
  return trial.ok();
}

bool OutputFile::WriteInPlace(std::span<const int16_t> samples, std::string& reason) const {
  // The temporary file's name ends like the target's, so the engine's scrambling rule sees the
  // same ending.
  client::FileReplacement file(path_);
  if (!file.ok()) {
    reason = file.reason();
    return false;
  }
  if (!client::WriteAudioFile(samples, file.temporary(), type_, reason)) return false;
  if (file.Commit()) {
    reason = file.reason();
    return false;
  }
  return true;
}

bool OutputFile::WriteToStandardOutput(std::span<const int16_t> samples,
                                       std::string& reason) const {
  // The whole file is made first: a WAV header then holds the true length, and the compressed
  // types need a seekable file while they are written.
  client::ScratchFolder scratch;
  // The scratch file carries the chosen type's extension.
  const std::string file = scratch.File(std::string("output.") + client::AudioTypeWord(type_));
  // Checked after File, which is where the scratch folder's state is known.
  if (!scratch.ok()) {
    reason = "no temporary folder";
    return false;
  }
  // A closed pipe is a write error to report, not a reason to die.
  signal(SIGPIPE, SIG_IGN);
  // The copy runs only after the whole file was written. Either step fills `reason` when it fails.
  return client::WriteAudioFile(samples, file, type_, reason) && CopyToStandardOutput(file, reason);
}

std::optional<std::string> OutputFile::Recover(std::span<const int16_t> samples) const {
  const std::string folder = RecoveryFolder();
  // No per-user folder means there is nowhere to recover to.
  if (folder.empty()) return std::nullopt;
  std::error_code code;
  fs::create_directories(folder, code);
  if (code) return std::nullopt;
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  // "take.flac" becomes "take-<stamp>-<pid>.wav". The process id keeps two runs in the same second
  // apart. The recovered file is always WAV, whatever type_ is.
  const std::string stem = ToStandardOutput() ? "output" : fs::path(path_).stem().string();
  const std::string file =
      folder + "/" + stem + "-" + stamp + "-" + std::to_string(getpid()) + ".wav";
  std::string reason;
  if (!client::WriteAudioFile(samples, file, client::AudioType::kWav, reason)) return std::nullopt;
  return file;
}

bool OutputFile::Deliver(std::span<const int16_t> samples, std::string& problem) const {
  std::string reason;
  if (ToStandardOutput() ? WriteToStandardOutput(samples, reason) : WriteInPlace(samples, reason))
    return true;
  // The write failure comes first, then where (or whether) the sound was kept.
  problem = "cannot write " + Name() + ": " + reason;
  const auto kept = Recover(samples);
  problem +=
      kept ? "; the sound is kept in " + *kept : "; the sound could not be kept anywhere either";
  return false;
}

}  // namespace mb::cli
