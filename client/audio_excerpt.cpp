/*
 * Reads at most the first part of an audio file. It tries a full ReadAudioFile first. Only when
 * that reports kTooLong does it copy the file's first frames, at the file's own rate and channels,
 * into a scratch WAV with libsndfile. It then decodes that excerpt as a normal file and trims the
 * result to the limit.
 */
#include "client/audio_excerpt.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/scratch_folder.h"

namespace mb::client {

namespace {

// Resampling the excerpt may give a few samples more than its length promises.
constexpr int32_t kConversionSlack = 64;

// Overloads by sample type, so CopyFrames can pick the libsndfile call from its template argument.
sf_count_t ReadFrames(SNDFILE* file, short* frames, sf_count_t count) {
  return sf_readf_short(file, frames, count);
}
sf_count_t ReadFrames(SNDFILE* file, float* frames, sf_count_t count) {
  return sf_readf_float(file, frames, count);
}
sf_count_t WriteFrames(SNDFILE* file, const short* frames, sf_count_t count) {
  return sf_writef_short(file, frames, count);
}
sf_count_t WriteFrames(SNDFILE* file, const float* frames, sf_count_t count) {
  return sf_writef_float(file, frames, count);
}

// Copies up to `frames` frames from `in` to `out` in blocks of `Sample`.
template <typename Sample>
bool CopyFrames(SNDFILE* in, SNDFILE* out, int channels, sf_count_t frames) {
  // 4096 interleaved frames, so the buffer holds frames times channels samples.
  std::vector<Sample> block(static_cast<size_t>(4096) * channels);
  for (sf_count_t left = frames; left > 0;) {
    const sf_count_t got = ReadFrames(in, block.data(), std::min<sf_count_t>(left, 4096));
    // A short file simply ends the copy. Read errors are caught by sf_error below.
    if (got <= 0) break;
    if (WriteFrames(out, block.data(), got) != got) return false;
    left -= got;
  }
  return sf_error(in) == SF_ERR_NO_ERROR;
}

// Copies the first `frames` frames of `in` into a new WAV file `out`: 16-bit samples as they are,
// anything else as floats (exact for up to 24 bits); false when either file fails.
bool CopyStart(SNDFILE* in, const SF_INFO& inInfo, sf_count_t frames, const std::string& out) {
  SF_INFO outInfo{};
  outInfo.samplerate = inInfo.samplerate;
  outInfo.channels = inInfo.channels;
  // 16-bit input is copied as shorts, unchanged. Any other format goes through floats.
  const bool pcm16 = (inInfo.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  outInfo.format = SF_FORMAT_WAV | (pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
  SNDFILE* excerpt = sf_open(out.c_str(), SFM_WRITE, &outInfo);
  if (excerpt == nullptr) return false;
  const bool copied = pcm16 ? CopyFrames<short>(in, excerpt, inInfo.channels, frames)
                            : CopyFrames<float>(in, excerpt, inInfo.channels, frames);
  // Closing can fail on flushing, so it counts as much as the copy.
  return sf_close(excerpt) == 0 && copied;
}

}  // namespace

AudioReadStatus ReadAudioFileStart(const std::string& path, int32_t maxSamples, AudioInput& input,
                                   bool& cut, std::string& error) {
  cut = false;
  // Only kTooLong goes on; success and every other failure are returned as they are.
  const AudioReadStatus whole = ReadAudioFile(path, maxSamples, input, error);
  if (whole != AudioReadStatus::kTooLong) return whole;

  SF_INFO info{};
  SNDFILE* in = sf_open(path.c_str(), SFM_READ, &info);
  ScratchFolder scratch;
  const std::string excerpt = scratch.File("excerpt.wav");
  // The limit is converted to the file's rate. For example, 441000 samples at 48000 Hz gives
  // 441000 × 48000 / 44100 = 480000 frames.
  const auto frames = static_cast<sf_count_t>(
      std::ceil(static_cast<double>(maxSamples) * info.samplerate / kEngineRate));
  const bool copied = in != nullptr && scratch.ok() && CopyStart(in, info, frames, excerpt);
  if (in != nullptr) sf_close(in);
  // The first read set this to the whole file's length before refusing. The excerpt's read below
  // would overwrite it with the excerpt's length.
  const double seconds = input.inputSeconds;
  if (!copied) {
    error = "cannot decode " + path;
    return AudioReadStatus::kFailed;
  }
  // The user's path is passed as the name, so messages mention it and not the scratch file.
  const AudioReadStatus status =
      ReadAudioFile(excerpt, path, maxSamples + kConversionSlack, input, error);
  if (status != AudioReadStatus::kOk) return status;
  // Trims the resampling overshoot back to exactly maxSamples.
  if (input.samples.size() > static_cast<size_t>(maxSamples))
    input.samples.resize(static_cast<size_t>(maxSamples));
  input.inputSeconds = seconds;
  cut = true;
  return AudioReadStatus::kOk;
}

}  // namespace mb::client
