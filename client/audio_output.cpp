/*
 * Writes 44100 Hz mono 16-bit sound to a file chosen by type, and maps file names and words to
 * those types. One table ties each type to its word and its libsndfile format, and it serves the
 * name lookups, the word lookup and the writer alike. WAV goes through the engine's own writer,
 * and its failure reason comes back through ExplainFileFailure. The other types go through
 * libsndfile in fixed-size pieces.
 */
#include "client/audio_output.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "client/file_failure.h"
#include "client/voice_transfer.h"
#include "mimicbox/mb_limits.h"

namespace mb::client {

namespace {

struct Known {
  AudioType type;
  const char* word;
  int format;  // libsndfile's, for the types it writes
};

constexpr Known kKnown[] = {
    {AudioType::kWav, "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {AudioType::kFlac, "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {AudioType::kOgg, "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {AudioType::kMp3, "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
};

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

// libsndfile's writer for the compressed types.
bool WriteEncoded(std::span<const int16_t> samples, const std::string& path, int format,
                  std::string& error) {
  SF_INFO info{};
  info.samplerate = MB_SAMPLE_RATE;
  info.channels = 1;
  info.format = format;
  // Cleared so that a nonzero errno after sf_open comes from this open; otherwise libsndfile's own
  // last error text is used.
  errno = 0;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    error = errno != 0 ? std::strerror(errno) : sf_strerror(nullptr);
    return false;
  }
  // In pieces: libsndfile's Vorbis path crashes on one write of minutes of sound.
  constexpr size_t kPiece = 1 << 16;
  errno = 0;
  bool ok = true;
  for (size_t at = 0; ok && at < samples.size(); at += kPiece) {
    // The last piece takes what is left, so 150000 samples are written as 65536, 65536 and 18928.
    const auto n = static_cast<sf_count_t>(std::min(kPiece, samples.size() - at));
    ok = sf_write_short(file, samples.data() + at, n) == n;
  }
  // Taken before sf_close, which may change errno.
  const int writeErrno = errno;
  // The close is written first so it runs even after a failed write; with `ok &&` first, a failed
  // write would skip the close and leave the file open.
  ok = sf_close(file) == 0 && ok;
  if (!ok) error = writeErrno != 0 ? std::strerror(writeErrno) : "the encoder could not write it";
  return ok;
}

}  // namespace

std::optional<AudioType> AudioTypeOfName(std::string_view path) {
  // A name with the scrambled suffix counts as WAV whatever its extension.
  if (EndsWith(path, MB_SCRAMBLED_NAME_SUFFIX)) return AudioType::kWav;
  const std::string extension = std::filesystem::path(path).extension().string();
  // This covers an empty extension and a lone dot. For "Song.FLAC" the extension is ".FLAC", which
  // is looked up as "FLAC" and lowered to "flac", giving kFlac.
  if (extension.size() < 2) return std::nullopt;
  return AudioTypeOfWord(extension.substr(1));
}

std::optional<AudioType> AudioTypeOfWord(std::string_view word) {
  const std::string lower = Lower(word);
  for (const Known& k : kKnown)
    if (lower == k.word) return k.type;
  return std::nullopt;
}

const char* AudioTypeWord(AudioType type) {
  for (const Known& k : kKnown)
    if (k.type == type) return k.word;
  // This fallback is for a value that is not in the table.
  return "wav";
}

bool WriteAudioFile(std::span<const int16_t> samples, const std::string& path, AudioType type,
                    std::string& error) {
  // WAV is kept out of the table lookup, so it reaches the engine's writer rather than libsndfile.
  if (type != AudioType::kWav) {
    for (const Known& k : kKnown)
      if (k.type == type) return WriteEncoded(samples, path, k.format, error);
  }
  if (ExplainFileFailure([&] { return WriteWavFile(samples, path); }, error)) return true;
  // This is for when the engine failed without giving a reason.
  if (error.empty()) error = "the engine could not write it";
  return false;
}

}  // namespace mb::client
