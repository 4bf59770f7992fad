// WAV files of one shape: a 44-byte header, then 16-bit mono PCM at 44100 Hz. A file whose
// name ends in "encrypted" stores every whole 44100-sample block in a scrambled order.
// Format: docs/formats/wav.md. Runs on the caller's thread; keeps no state between calls.
#pragma once

#include <cstdint>
#include <string>

namespace mb {

// True if the path's last nine characters are exactly "encrypted".
bool MB_IsScrambledName(const std::string& path);

// Permutes every whole 44100-sample block in place; forward scrambles, !forward restores.
void MB_ScrambleBlocks(int16_t* samples, int32_t count, bool forward);

// Writes `count` samples. A scrambled name permutes the caller's buffer during the write and
// restores it before returning. False on any failure, including count 0 and short writes;
// every failure but count 0 is reported with its reason (MB_MESSAGE_WRITE_FAILED).
bool MB_WriteWAV(int16_t* samples, int32_t count, const std::string& path);

// Reads at most `limit` samples into `buffer` (which must hold `limit`); `count` receives the
// number actually read. False when the header is not of the one shape or nothing was read,
// reported with its reason (MB_MESSAGE_READ_FAILED) unless `limit` left no room.
bool MB_ReadWAV(int16_t* buffer, int32_t& count, const std::string& path, int32_t limit);

}  // namespace mb
