// Where a command's sound goes: a file, or standard output for "-". The type follows the
// name's extension or --type. The file is checked before any work starts (so a recording or a
// translation is never made for a place it cannot go) and replaced whole
// (client/file_replacement.h: a link's target, keeping its permissions), so the user never
// finds a partial or empty file there. When the write still fails, the sound is kept in the
// per-user recovered/ folder. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "client/audio_output.h"

namespace mb::cli {

class OutputFile {
 public:
  // Decides the type and checks that `path` can be created. False with one line for the user in
  // `problem`; `usage` says whether it is bad usage (an unknown type) rather than a failure.
  bool Prepare(const std::string& path, const std::optional<std::string>& type,
               std::string& problem, bool& usage);

  // Writes the samples (at least one). False when they could not go where asked; `problem` then
  // says why and where the recovery file is, if one could be written.
  bool Deliver(std::span<const int16_t> samples, std::string& problem) const;

  bool ToStandardOutput() const { return path_ == "-"; }
  const std::string& path() const { return path_; }
  // The path for messages: "standard output" for "-".
  std::string Name() const { return ToStandardOutput() ? "standard output" : path_; }
  client::AudioType type() const { return type_; }

 private:
  bool WriteInPlace(std::span<const int16_t> samples, std::string& reason) const;
  bool WriteToStandardOutput(std::span<const int16_t> samples, std::string& reason) const;
  // Keeps the samples as WAV in the recovered/ folder; the file's path, or nothing.
  std::optional<std::string> Recover(std::span<const int16_t> samples) const;

  std::string path_;
  client::AudioType type_ = client::AudioType::kWav;
};

}  // namespace mb::cli
