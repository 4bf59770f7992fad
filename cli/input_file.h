// A command's sound input: a file of any common type, or standard input for "-" (read whole
// first, so a WAV from a pipe whose header gives no length is read to its end). Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "client/audio_file.h"

namespace mb::cli {

// The name for messages: "standard input" for "-".
std::string InputName(const std::string& path);

// Reads `path` as the engine's sound, at most `maxSamples`; `error` in plain words.
bool ReadInput(const std::string& path, int64_t maxSamples, client::AudioInput& input,
               std::string& error);

}  // namespace mb::cli
