// The engine's own sample files: source-voice files ("MBSV02", samples and an optional text)
// and final-voice files ("MBFV02"). Format: docs/formats/voice-files.md.
// Readers check every count against the destination before storing anything. A failure is
// reported with its reason (file_failure.h).
#pragma once

#include <cstdint>
#include <string>

namespace mb {

constexpr int32_t kMBSVTextCapacity = 1024;  // code units the caller's text buffer holds

// Writes SVSamples / SVSampleCount; the text length is always written as 0.
bool MB_SV_WriteMBSVFile(const std::string& path);
// Reads into SVSamples / SVSampleCount; a text goes into `text` (kMBSVTextCapacity units,
// not terminated).
bool MB_SV_ReadMBSVFile(const std::string& path, char16_t* text);

// Writes FVSamples / FVSampleCount.
bool MB_FV_WriteMBFVFile(const std::string& path);
// Reads a final-voice file into `buffer` of `capacity` samples; `count` receives its count.
bool MB_FV_ReadMBFVFile(int16_t* buffer, int32_t& count, int32_t capacity, const std::string& path);

}  // namespace mb
