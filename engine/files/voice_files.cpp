/*
 * Writes the SVSamples and FVSamples buffers as source-voice or final-voice files and reads such
 * files back. Each file holds a magic, an int32 count and the samples; source-voice files add an
 * int32 text length and its code units. Readers load everything into local vectors and check each
 * count before copying anything to its destination. File and system failures go through
 * MB_WriteFailed and MB_ReadFailed, whose false becomes the result.
 */
#include "engine/files/voice_files.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/files/file_failure.h"
#include "engine/files/file_handle.h"
#include "mimicbox/mb_file_formats.h"

namespace mb {

namespace {

constexpr std::u16string_view kMBSVMagic = MB_SV_FILE_MAGIC;
constexpr std::u16string_view kMBFVMagic = MB_FV_FILE_MAGIC;
static_assert(kMBSVMagic.size() == MB_FILE_MAGIC_UNITS && kMBFVMagic.size() == MB_FILE_MAGIC_UNITS);

// The reasons of failures that are the file's, not the system's.
constexpr char kNotSourceVoice[] = "not a source-voice file, or too long";
constexpr char kNotFinalVoice[] = "not a final-voice file, or too long";

bool WriteSamples(FileHandle& file, std::u16string_view magic, const int16_t* samples,
                  int32_t n) {
  // A count below 1 skips the sample write, so an empty voice gives just the magic and its count,
  // and samples is never touched.
  return file.Write(magic.data(), sizeof(char16_t), magic.size()) && file.Write(&n, sizeof n, 1) &&
         (n < 1 || file.Write(samples, sizeof(int16_t), static_cast<size_t>(n)));
}

bool ReadMagic(FileHandle& file, std::u16string_view magic) {
  char16_t units[MB_FILE_MAGIC_UNITS];
  // A file shorter than six units fails the Read, so std::equal only ever compares units that were
  // actually read.
  return file.Read(units, sizeof(char16_t), MB_FILE_MAGIC_UNITS) &&
         std::equal(magic.begin(), magic.end(), units);
}

// Reads a count and checks it against the destination's capacity. Readers read the whole
// file before they store anything, so a bad or truncated file never half-replaces a voice.
bool ReadCount(FileHandle& file, int32_t capacity, int32_t& n) {
  // A negative count is rejected here too, so the later size_t casts cannot wrap; a capacity of
  // 1024, for example, accepts 0 through 1024.
  return file.Read(&n, sizeof n, 1) && n >= 0 && n <= capacity;
}

}  // namespace

bool MB_SV_WriteMBSVFile(const std::string& path) {
  FileHandle file(path, "wb");
  const int32_t noText = 0;
  if (file && WriteSamples(file, kMBSVMagic, SVSamples, SVSampleCount) &&
      file.Write(&noText, sizeof noText, 1) && file.Close())
    return true;
  return MB_WriteFailed(path, file.Reason());
}

bool MB_FV_WriteMBFVFile(const std::string& path) {
  FileHandle file(path, "wb");
  if (file && WriteSamples(file, kMBFVMagic, FVSamples, FVSampleCount) && file.Close()) return true;
  return MB_WriteFailed(path, file.Reason());
}

bool MB_SV_ReadMBSVFile(const std::string& path, char16_t* text) {
  FileHandle file(path, "rb");
  if (!file) return MB_ReadFailed(path, file.Reason());
  int32_t n = 0;
  // Reason falls back to kNotSourceVoice when no system error was kept, such as a wrong magic, an
  // oversized count or a read that met the end of the file.
  if (!ReadMagic(file, kMBSVMagic) || !ReadCount(file, kSVCapacity, n))
    return MB_ReadFailed(path, file.Reason(kNotSourceVoice));
  std::vector<int16_t> samples(static_cast<size_t>(n));
  int32_t m = 0;
  if (!file.Read(samples.data(), sizeof(int16_t), samples.size()) ||
      !ReadCount(file, kMBSVTextCapacity, m))
    return MB_ReadFailed(path, file.Reason(kNotSourceVoice));
  std::vector<char16_t> units(static_cast<size_t>(m));
  if (!file.Read(units.data(), sizeof(char16_t), units.size()))
    return MB_ReadFailed(path, file.Reason(kNotSourceVoice));
  // A caller without a text buffer cannot take the file's text: its fault, not the file's.
  if (m > 0 && text == nullptr) return false;
  // Only here, after every read has succeeded, do SVSamples and SVSampleCount change.
  std::copy(samples.begin(), samples.end(), SVSamples);
  SVSampleCount = n;
  std::copy(units.begin(), units.end(), text);
  return true;
}

bool MB_FV_ReadMBFVFile(int16_t* buffer, int32_t& count, int32_t capacity,
                        const std::string& path) {
  FileHandle file(path, "rb");
  if (!file) return MB_ReadFailed(path, file.Reason());
  int32_t n = 0;
  if (!ReadMagic(file, kMBFVMagic) || !ReadCount(file, capacity, n))
    return MB_ReadFailed(path, file.Reason(kNotFinalVoice));
  std::vector<int16_t> samples(static_cast<size_t>(n));
  if (!file.Read(samples.data(), sizeof(int16_t), samples.size()))
    return MB_ReadFailed(path, file.Reason(kNotFinalVoice));
  std::copy(samples.begin(), samples.end(), buffer);
  count = n;
  return true;
}

}  // namespace mb
