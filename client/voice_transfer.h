// Samples between the caller and the engine's voice buffers, over the exports. No export takes
// or gives a voice's samples directly, so they travel through a file in a private scratch
// folder: a source-voice file for the source voice (mb_sub_006 reads it, mb_sub_036 writes
// it), a final-voice file for the final voice (mb_sub_056), a WAV file for the target voice
// (mb_sub_090 writes it, mb_sub_093 reads it) and for the real-time store (mb_sub_077).
// Each call is an engine operation: never while another one runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mb::client {

// The samples become the source voice (SVSamples); false, leaving the source voice as it was,
// when there are more than MB_VOICE_CAPACITY or the file cannot be made.
bool HandSourceVoiceToEngine(std::span<const int16_t> samples);

// A copy of the source voice; nothing when the engine cannot write it or it cannot be read back.
std::optional<std::vector<int16_t>> TakeSourceVoiceFromEngine();

// A copy of the final voice (FVSamples), through a final-voice file (mb_sub_056); nothing when
// it cannot be written or read back.
std::optional<std::vector<int16_t>> TakeFinalVoiceFromEngine();

// A copy of the real-time output store, through a WAV file (mb_sub_077, read back by
// mb_sub_091); empty when the store is; nothing when the file cannot be made or read.
std::optional<std::vector<int16_t>> TakeRealTimeOutputFromEngine();

// The samples become the target voice (TVSamples); false for none, for more than
// MB_TV_READ_LIMIT, or when the file cannot be made or read.
bool HandTargetVoiceToEngine(std::span<const int16_t> samples);

// Writes the samples as a WAV file at the UTF-8 `path` (mb_sub_090); the caller's samples are
// never touched. False for none, or when the name cannot cross or the file cannot be written.
bool WriteWavFile(std::span<const int16_t> samples, const std::string& path);

}  // namespace mb::client
