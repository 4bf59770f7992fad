// Writing the engine's sound (44100 Hz mono 16-bit) into a file of a common type. WAV goes
// through the engine's own writer (mb_sub_090), so its naming rules hold (a name ending in
// "encrypted" is stored scrambled); FLAC, Ogg Vorbis and MP3 through libsndfile. Any thread,
// but WAV is an engine operation: never while another one runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mb::client {

enum class AudioType { kWav, kFlac, kOgg, kMp3 };

// The type a file name asks for by its extension (any case), or a name ending in "encrypted"
// (the engine's scrambled WAV); nothing for any other name.
std::optional<AudioType> AudioTypeOfName(std::string_view path);
// "wav", "flac", "ogg" or "mp3" (any case); nothing for another word.
std::optional<AudioType> AudioTypeOfWord(std::string_view word);
const char* AudioTypeWord(AudioType type);

// Writes `samples` as `type` at `path`. False with the reason in `error`, in plain words (for
// WAV the engine's, which reaches this thread when the engine was started by DllEngine).
bool WriteAudioFile(std::span<const int16_t> samples, const std::string& path, AudioType type,
                    std::string& error);

}  // namespace mb::client
