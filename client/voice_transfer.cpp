/*
 * Moves voices between the caller and the engine through files in a ScratchFolder. Each function
 * makes its own folder and names a fixed file in it. It then either writes the file and passes its
 * path to an engine export through WithEnginePath, or has the export write it and reads it back.
 * Source-voice and final-voice files are written and parsed here: magic, an int32 count, then raw
 * int16 samples. WAV files are produced and parsed only by the exports.
 */
#include "client/voice_transfer.h"

#include <algorithm>
#include <fstream>
#include <string_view>

#include "client/engine_path.h"
#include "client/scratch_folder.h"
#include "mimicbox/mb_engine.h"
#include "mimicbox/mb_file_formats.h"
#include "mimicbox/mb_limits.h"

namespace mb::client {

namespace {

constexpr std::u16string_view kMagic = MB_SV_FILE_MAGIC;
constexpr std::u16string_view kFinalMagic = MB_FV_FILE_MAGIC;
// Magic, count and samples follow one another without a gap.
static_assert(MB_VOICE_FILE_COUNT_OFFSET == MB_FILE_MAGIC_UNITS * 2 &&
              MB_VOICE_FILE_SAMPLES_OFFSET == MB_VOICE_FILE_COUNT_OFFSET + 4);

// Writes in the host's byte order without checking; the caller checks the stream's state once at
// the end.
template <typename T>
void WriteRaw(std::ofstream& out, const T* data, size_t count) {
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(sizeof(T) * count));
}

// False on a short read as well as on an error, because read sets failbit when fewer bytes arrive.
template <typename T>
bool ReadRaw(std::ifstream& in, T* data, size_t count) {
  return static_cast<bool>(
      in.read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(sizeof(T) * count)));
}

// A source-voice file of the samples, without a text.
bool WriteSourceVoiceFile(const std::string& path, std::span<const int16_t> samples) {
  std::ofstream out(path, std::ios::binary);
  const int32_t count = static_cast<int32_t>(samples.size());
  const int32_t noText = 0;
  WriteRaw(out, kMagic.data(), kMagic.size());
  WriteRaw(out, &count, 1);
  WriteRaw(out, samples.data(), samples.size());
  // A zero text length ends the file, after the samples.
  WriteRaw(out, &noText, 1);
  // Closing flushes the buffered bytes, so a failed final write shows in the fail state checked
  // next.
  out.close();
  return !out.fail();
}

// The samples of a source-voice file (its text is not read) or of a final-voice file: the two
// begin alike and differ in their magic.
std::optional<std::vector<int16_t>> ReadVoiceFile(const std::string& path,
                                                  std::u16string_view expected) {
  std::ifstream in(path, std::ios::binary);
  char16_t magic[MB_FILE_MAGIC_UNITS];
  int32_t count = 0;
  // The bound on count keeps a bad header from sizing a huge vector; a file that ends before the
  // count is refused too.
  if (!ReadRaw(in, magic, MB_FILE_MAGIC_UNITS) ||
      !std::equal(expected.begin(), expected.end(), magic) || !ReadRaw(in, &count, 1) ||
      count < 0 || count > MB_VOICE_CAPACITY)
    return std::nullopt;
  std::vector<int16_t> samples(static_cast<size_t>(count));
  // Any bytes after the samples, such as a source file's text, are left unread.
  if (!ReadRaw(in, samples.data(), samples.size())) return std::nullopt;
  return samples;
}

}  // namespace

bool HandSourceVoiceToEngine(std::span<const int16_t> samples) {
  if (samples.size() > MB_VOICE_CAPACITY) return false;
  ScratchFolder scratch;
  const std::string file = scratch.File("source.mbsv");
  char16_t text[MB_TEXT_CAPACITY] = {};
  // Short-circuits: nothing is written when the folder failed, and the engine is not called when
  // writing failed.
  return scratch.ok() && WriteSourceVoiceFile(file, samples) &&
         WithEnginePath(file, [&](const char16_t* path) { return mb_sub_006(path, text); });
}

std::optional<std::vector<int16_t>> TakeSourceVoiceFromEngine() {
  ScratchFolder scratch;
  const std::string file = scratch.File("source.mbsv");
  if (!scratch.ok() ||
      !WithEnginePath(file, [](const char16_t* path) { return mb_sub_036(path, nullptr); }))
    return std::nullopt;
  return ReadVoiceFile(file, kMagic);
}

std::optional<std::vector<int16_t>> TakeFinalVoiceFromEngine() {
  ScratchFolder scratch;
  const std::string file = scratch.File("final.mbfv");
  if (!scratch.ok() || !WithEnginePath(file, mb_sub_056)) return std::nullopt;
  return ReadVoiceFile(file, kFinalMagic);
}

std::optional<std::vector<int16_t>> TakeRealTimeOutputFromEngine() {
  ScratchFolder scratch;
  const std::string file = scratch.File("realtime.wav");
  if (!scratch.ok()) return std::nullopt;
  // The save waits for a stopped run's last block, so the length is taken after it.
  const bool saved = WithEnginePath(file, mb_sub_077);
  const int32_t length = mb_sub_080();
  // With a length of zero or less, an empty voice is returned even when the save failed.
  if (length <= 0) return std::vector<int16_t>{};
  std::vector<int16_t> samples(static_cast<size_t>(length));
  int32_t count = 0;
  if (!saved || !WithEnginePath(file, [&](const char16_t* path) {
        return mb_sub_091(samples.data(), &count, path, length);
      }))
    return std::nullopt;
  // The clamp keeps an engine count inside [0, length]. For example, length 1000 with count 1200
  // keeps 1000 samples, and count -5 keeps none.
  samples.resize(static_cast<size_t>(std::clamp(count, 0, length)));
  return samples;
}

bool HandTargetVoiceToEngine(std::span<const int16_t> samples) {
  if (samples.size() > MB_TV_READ_LIMIT) return false;
  ScratchFolder scratch;
  const std::string file = scratch.File("target.wav");
  return scratch.ok() && WriteWavFile(samples, file) && WithEnginePath(file, mb_sub_093);
}

bool WriteWavFile(std::span<const int16_t> samples, const std::string& path) {
  // The export takes the count as int32_t, so larger spans are refused before the cast below.
  if (samples.size() > INT32_MAX) return false;
  // The export takes a writable buffer: under a scrambled name it permutes the samples while it
  // writes.
  std::vector<int16_t> copy(samples.begin(), samples.end());
  return WithEnginePath(path, [&](const char16_t* wide) {
    return mb_sub_090(copy.data(), static_cast<int32_t>(copy.size()), wide);
  });
}

}  // namespace mb::client
