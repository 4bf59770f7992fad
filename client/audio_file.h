// Reading any common audio file (WAV of any rate, sample format and channel count, FLAC,
// Ogg …) as the engine's sound: 44100 Hz, mono (channels averaged), 16-bit. Decoding by
// libsndfile, rate conversion by libsoxr; no dither, so the result is the same every time.
// Both front ends decode their input here: the CLI's files and the window's dropped files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mimicbox/mb_limits.h"

namespace mb::client {

constexpr int32_t kEngineRate = MB_SAMPLE_RATE;

enum class AudioReadStatus { kOk, kUnreadable, kTooLong, kFailed };

struct AudioInput {
  std::vector<int16_t> samples;
  double inputSeconds = 0;  // length of the file as stored
};

// Reads `path`, refusing (kTooLong) anything that would exceed `maxSamples` at 44100 Hz.
// `error` says what went wrong, in plain words (the system's reason, an empty file, not a
// sound file).
AudioReadStatus ReadAudioFile(const std::string& path, int32_t maxSamples, AudioInput& input,
                              std::string& error);
// The same, naming the file `name` in `error` (for a file that stands for another, such as a
// copy of standard input).
AudioReadStatus ReadAudioFile(const std::string& path, const std::string& name, int32_t maxSamples,
                              AudioInput& input, std::string& error);

}  // namespace mb::client
