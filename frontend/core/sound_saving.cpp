#include "frontend/core/sound_saving.h"

#include <filesystem>

#include "client/engine_path.h"
#include "client/file_replacement.h"

namespace quill {

namespace {

// The engine writes the WAV header first: a file of no more than it holds no sound.
constexpr uintmax_t kWavHeaderBytes = 44;

// What failed: the engine's reason, or when it gave none, the file it left shows one.
std::string WriteFailure(const mb::client::FileReplacement& file, const std::string& reason) {
  const std::string failed = "could not write '" + file.target() + "'";
  if (!reason.empty()) return failed + ": " + reason;
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file.temporary(), error);
  if (!error && size <= kWavHeaderBytes) return failed + ": there is no sound to save";
  return failed;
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
  std::string reason;
  if (!write(file.temporary(), reason)) return {WriteFailure(file, reason)};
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
