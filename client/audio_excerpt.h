// The start of an audio file as the engine's sound, for input that may be longer than a limit:
// decoded as ReadAudioFile decodes it (client/audio_file.h), but a longer file is cut at the
// limit instead of refused. The window takes a dropped file this way. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "client/audio_file.h"

namespace mb::client {

// Reads at most the first `maxSamples` samples (at 44100 Hz) of `path`; `cut` says whether the
// file was longer. input.inputSeconds is the whole file's length.
AudioReadStatus ReadAudioFileStart(const std::string& path, int32_t maxSamples, AudioInput& input,
                                   bool& cut, std::string& error);

}  // namespace mb::client
