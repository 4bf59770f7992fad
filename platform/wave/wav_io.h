// Whole-file WAV reading and writing for the virtual back end's MIMICBOX_AUDIO files:
// 16-bit mono PCM at 44100 Hz only. (The engine has its own reader and writer; the wave
// layer sits below the engine and cannot use them.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mb::wave {

// False, with a one-line reason, for a missing file or any other format.
bool ReadWavFile(const std::string& path, std::vector<int16_t>& samples, std::string& error);

// A 44-byte header and the samples; false on any write failure.
bool WriteWavFile(const std::string& path, const std::vector<int16_t>& samples);

}  // namespace mb::wave
