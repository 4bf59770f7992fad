#include "engine/files/wav_file.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/capacities.h"
#include "engine/files/file_failure.h"
#include "engine/files/file_handle.h"

namespace mb {

static_assert(std::endian::native == std::endian::little, "files are stored little-endian");

namespace {

constexpr int32_t kHeaderBytes = 44;
constexpr uint32_t kByteRate = 2 * kSampleRate;  // mono, two bytes a sample
constexpr int32_t kScrambleBlock = kSampleRate;  // one second

// The reasons of failures that are the file's, not the system's.
constexpr char kNotOurShape[] = "not a 16-bit mono 44100 Hz WAV file";
constexpr char kNoSound[] = "it holds no sound";

// The scrambling generator (a rand()-style LCG). These three values are part of the file
// format of scrambled files: changing one makes earlier files unreadable.
constexpr uint32_t kScrambleSeed = 0x4D42'5632;
constexpr uint32_t kScrambleMultiplier = 1103515245;
constexpr uint32_t kScrambleIncrement = 12345;

struct WavHeader {
  char riff[4];
  uint32_t riffSize;
  char wave[4];
  char fmt[4];
  uint32_t fmtSize;
  uint16_t formatTag;
  uint16_t channels;
  uint32_t sampleRate;
  uint32_t byteRate;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  char data[4];
  uint32_t dataSize;
};
static_assert(sizeof(WavHeader) == kHeaderBytes);

WavHeader MakeHeader(int32_t count) {
  WavHeader h;
  std::memcpy(h.riff, "RIFF", 4);
  h.riffSize = 2u * static_cast<uint32_t>(count) + 36u;
  std::memcpy(h.wave, "WAVE", 4);
  std::memcpy(h.fmt, "fmt ", 4);
  h.fmtSize = 16;
  h.formatTag = 1;
  h.channels = 1;
  h.sampleRate = kSampleRate;
  h.byteRate = kByteRate;
  h.blockAlign = 2;
  h.bitsPerSample = 16;
  std::memcpy(h.data, "data", 4);
  h.dataSize = 2u * static_cast<uint32_t>(count);
  return h;
}

// The one accepted shape; the fields are checked in the order the format describes.
bool IsAcceptedHeader(const WavHeader& h) {
  return std::memcmp(h.riff, "RIFF", 4) == 0 && std::memcmp(h.wave, "WAVE", 4) == 0 &&
         std::memcmp(h.fmt, "fmt ", 4) == 0 && std::memcmp(h.data, "data", 4) == 0 &&
         h.formatTag == 1 && h.channels == 1 && h.sampleRate == kSampleRate && h.byteRate == kByteRate &&
         h.bitsPerSample == 16 && h.blockAlign == 2 && h.fmtSize == 16;
}

}  // namespace

bool MB_IsScrambledName(const std::string& path) {
  static constexpr char kSuffix[] = MB_SCRAMBLED_NAME_SUFFIX;
  constexpr size_t kLength = sizeof(kSuffix) - 1;
  return path.size() >= kLength && path.compare(path.size() - kLength, kLength, kSuffix) == 0;
}

void MB_ScrambleBlocks(int16_t* samples, int32_t count, bool forward) {
  uint32_t state = kScrambleSeed;
  std::vector<int32_t> p(kScrambleBlock);
  for (int64_t b = 0; b + kScrambleBlock <= count; b += kScrambleBlock) {
    for (int32_t i = 0; i < kScrambleBlock; ++i) p[i] = i;
    // Exchanges with an index drawn from the whole block, in ascending order: this exact
    // shape is part of the file format.
    for (int32_t j = 0; j < kScrambleBlock; ++j) {
      state = state * kScrambleMultiplier + kScrambleIncrement;
      const int64_t r = (state >> 16) & 0x7FFF;
      const int64_t k = r * kScrambleBlock / 32768;
      std::swap(p[j], p[k]);
    }
    int16_t* block = samples + b;
    if (forward) {
      for (int32_t j = 0; j < kScrambleBlock; ++j) std::swap(block[j], block[p[j]]);
    } else {
      for (int32_t j = kScrambleBlock - 1; j >= 0; --j) std::swap(block[j], block[p[j]]);
    }
  }
}

bool MB_WriteWAV(int16_t* samples, int32_t count, const std::string& path) {
  if (count < 0) return false;
  FileHandle file(path, "wb");
  if (!file) return MB_WriteFailed(path, file.Reason());
  const WavHeader header = MakeHeader(count);
  if (!file.Write(&header, sizeof header, 1)) return MB_WriteFailed(path, file.Reason());
  // An empty voice leaves a header-only file and counts as a failure; the caller knows why.
  if (count == 0) return false;
  const bool scrambled = MB_IsScrambledName(path);
  if (scrambled) MB_ScrambleBlocks(samples, count, true);
  const bool written = file.Write(samples, sizeof(int16_t), static_cast<size_t>(count));
  if (scrambled) MB_ScrambleBlocks(samples, count, false);
  if (!written || !file.Close()) return MB_WriteFailed(path, file.Reason());
  return true;
}

bool MB_ReadWAV(int16_t* buffer, int32_t& count, const std::string& path, int32_t limit) {
  FileHandle file(path, "rb");
  if (!file) return MB_ReadFailed(path, file.Reason());
  WavHeader header;
  if (!file.Read(&header, sizeof header, 1)) return MB_ReadFailed(path, file.Reason(kNotOurShape));
  if (!IsAcceptedHeader(header)) return MB_ReadFailed(path, kNotOurShape);
  const uint32_t n = header.dataSize / 2;
  if (n == 0) return MB_ReadFailed(path, kNoSound);
  // A caller with no room asked for nothing: no fault of the file's.
  if (limit <= 0) return false;
  const int32_t wanted = n > static_cast<uint32_t>(limit) ? limit : static_cast<int32_t>(n);
  // A file shorter than its header claims gives what it holds: the count never covers
  // samples that were not read.
  const size_t got = file.ReadSome(buffer, sizeof(int16_t), static_cast<size_t>(wanted));
  if (got == 0) return MB_ReadFailed(path, file.Reason(kNoSound));
  count = static_cast<int32_t>(got);
  if (MB_IsScrambledName(path)) MB_ScrambleBlocks(buffer, count, false);
  return true;
}

}  // namespace mb
