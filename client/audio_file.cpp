/*
 * Decodes a sound file into the engine's 16-bit mono samples at kEngineRate. It first asks the
 * system whether the path can be opened at all, then opens it with libsndfile and refuses anything
 * longer than maxSamples. Files that are already 16-bit mono at that rate are read straight into
 * the samples. All others are averaged to mono floats, resampled with soxr in pieces, and rounded
 * to 16 bits. Length is checked both from the header and after conversion.
 */
#include "client/audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace mb::client {

namespace {

struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

// Scales, clamps and rounds: 1.0 gives 32768, which is clamped to 32767; -1.0 gives -32768.
int16_t ToSample(float x) {
  return static_cast<int16_t>(std::lrint(std::clamp(x * 32768.0f, -32768.0f, 32767.0f)));
}

// Whole file as mono floats (channels averaged); false on a read error.
bool ReadMono(SNDFILE* file, const SF_INFO& info, sf_count_t maxFrames, std::vector<float>& mono) {
  const int channels = info.channels;
  std::vector<float> frames(static_cast<size_t>(4096) * channels);
  mono.clear();
  for (;;) {
    const sf_count_t got = sf_readf_float(file, frames.data(), 4096);
    if (got < 0) return false;
    if (got == 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += frames[f * channels + c];
      mono.push_back(sum / static_cast<float>(channels));
    }
    // Bounds the read even when the decoder delivers more frames than the header announced. The
    // caller's final length check then refuses the file.
    if (static_cast<sf_count_t>(mono.size()) > maxFrames) break;
  }
  return sf_error(file) == SF_ERR_NO_ERROR;
}

// Fed in pieces: given the whole signal at once, soxr grows its buffers to the whole signal
// (memory, and under a sanitizer's allocator, copying that grows with the square of the length).
// The result is the same to the bit.
bool Resample(const std::vector<float>& in, double inRate, std::vector<float>& out) {
  constexpr size_t kPiece = 65536;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t error = nullptr;
  std::unique_ptr<soxr, decltype(&soxr_delete)> resampler(
      soxr_create(inRate, kEngineRate, 1, &error, &io, &quality, nullptr), soxr_delete);
  if (error != nullptr) return false;
  out.clear();
  out.reserve(static_cast<size_t>(std::ceil(in.size() * kEngineRate / inRate)) + 16);
  // Room for one piece's output plus what soxr holds back. At 8000 Hz: 2 × 65536 × ceil(5.5125) +
  // 64 = 786496 floats.
  std::vector<float> piece(2 * kPiece * static_cast<size_t>(std::ceil(kEngineRate / inRate)) + 64);
  for (size_t position = 0;;) {
    const bool flushing = position == in.size();  // no more input: soxr gives out what it holds
    size_t taken = 0, given = 0;
    error = soxr_process(resampler.get(), flushing ? nullptr : in.data() + position,
                         std::min(kPiece, in.size() - position), &taken, piece.data(), piece.size(),
                         &given);
    if (error != nullptr) return false;
    position += taken;
    out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(given));
    // Ends once a flush produces nothing more.
    if (flushing && given == 0) return true;
  }
}

// Why `path` cannot be read at all, in the system's words, before the decoder is asked; empty
// when it can be opened and holds something.
std::string Unreadable(const std::string& path, const std::string& name) {
  // The system's reason (missing file, no permission) is clearer than the decoder's generic
  // failure.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot read " + name + ": " + std::strerror(errno);
  struct stat status {};
  const bool ok = fstat(fd, &status) == 0;
  close(fd);
  // Only folders and empty regular files are named here. Other kinds of file are left to the
  // decoder.
  if (ok && S_ISDIR(status.st_mode)) return "cannot read " + name + ": it is a folder";
  if (ok && S_ISREG(status.st_mode) && status.st_size == 0)
    return "cannot read " + name + ": the file is empty";
  return {};
}

}  // namespace

AudioReadStatus ReadAudioFile(const std::string& path, int32_t maxSamples, AudioInput& input,
                              std::string& error) {
  return ReadAudioFile(path, path, maxSamples, input, error);
}

AudioReadStatus ReadAudioFile(const std::string& path, const std::string& name, int32_t maxSamples,
                              AudioInput& input, std::string& error) {
  error = Unreadable(path, name);
  if (!error.empty()) return AudioReadStatus::kUnreadable;
  SF_INFO info{};
  SndFilePtr file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    error = "cannot read " + name + ": it is not a sound file (WAV, FLAC, Ogg or MP3)";
    return AudioReadStatus::kUnreadable;
  }
  // A zero frame count is refused up front.
  if (info.samplerate <= 0 || info.channels <= 0 || info.frames == 0) {
    error = "cannot read " + name + ": it holds no sound";
    return AudioReadStatus::kUnreadable;
  }
  const double limitSeconds = static_cast<double>(maxSamples) / kEngineRate;
  // Set before any length check, so a kTooLong result still tells the whole length (the excerpt
  // reader relies on this).
  input.inputSeconds = static_cast<double>(info.frames) / info.samplerate;
  // At 44100 Hz with a 441000-sample limit, this is 441001 frames. The +1 lets one frame too many
  // reach the final check rather than be rounded away.
  const sf_count_t maxFrames =
      static_cast<sf_count_t>(std::ceil(limitSeconds * info.samplerate)) + 1;
  auto tooLong = [&](double seconds) {
    error = name + " is " + Seconds(seconds) + " long; the limit is " +
            std::to_string(static_cast<int>(limitSeconds)) + " s (" + std::to_string(maxSamples) +
            " samples at 44100 Hz)";
    return AudioReadStatus::kTooLong;
  };
  if (info.frames > maxFrames) return tooLong(input.inputSeconds);

  input.samples.clear();
  // Already in the engine's format: samples are read directly with no conversion.
  if (info.samplerate == kEngineRate && info.channels == 1 &&
      (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
    // One sample more than the limit is read, so a file exactly one sample too long is caught
    // below.
    input.samples.resize(static_cast<size_t>(maxSamples) + 1);
    const sf_count_t got = sf_readf_short(file.get(), input.samples.data(), maxSamples + 1);
    if (got < 0 || sf_error(file.get()) != SF_ERR_NO_ERROR) {
      error = "cannot decode " + name + ": " + sf_strerror(file.get());
      return AudioReadStatus::kFailed;
    }
    input.samples.resize(static_cast<size_t>(got));
  } else {
    std::vector<float> mono, converted;
    if (!ReadMono(file.get(), info, maxFrames, mono)) {
      error = "cannot decode " + name + ": " + sf_strerror(file.get());
      return AudioReadStatus::kFailed;
    }
    const std::vector<float>* at44100 = &mono;
    if (info.samplerate != kEngineRate) {
      if (!Resample(mono, info.samplerate, converted)) {
        error = "cannot convert the sample rate of " + name;
        return AudioReadStatus::kFailed;
      }
      at44100 = &converted;
    }
    input.samples.resize(at44100->size());
    std::transform(at44100->begin(), at44100->end(), input.samples.begin(), ToSample);
  }
  // Checked again because resampling can yield more samples than the header's length implied.
  if (static_cast<int64_t>(input.samples.size()) > maxSamples)
    return tooLong(static_cast<double>(input.samples.size()) / kEngineRate);
  return AudioReadStatus::kOk;
}

}  // namespace mb::client
