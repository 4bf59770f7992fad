// The machine's sound devices through PortAudio: ALSA, PulseAudio/PipeWire through ALSA's
// pulse plugin, JACK where present. Device 0 of each direction is PortAudio's default device,
// followed by the other devices of that direction in PortAudio's order.
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/wave/backend.h"
#include "platform/wave/diagnostics_filter.h"
#include "platform/wave/stream_clock.h"

namespace mb::wave {

namespace {

// ALSA reports every probe that fails (dozens of lines at start-up); none concerns the user
// (MIMICBOX_DEBUG shows them).
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// JACK's client library prints its failed probes straight to stderr; those lines go to
// /dev/null while PortAudio starts, once per process.
bool InitialiseQuietly() {
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  const bool ok = Pa_Initialize() == paNoError;
  if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
  if (null >= 0) close(null);
  if (saved >= 0) close(saved);
  return ok;
}

// Frames per callback (93 ms) and the device buffering asked for: with less, the pulse plugin
// (whose own suggestion is 35 ms) underruns on a busy machine and stretches of sound are lost.
constexpr unsigned long kFramesPerCallback = 4096;
constexpr double kMinimumLatencySeconds = 0.25;
// Real time's (Buffering::Small): a quarter of a 46-ms frame per callback, and the device's own
// low-latency suggestion but at least 30 ms: the smallest of 20 ... 60 ms that gave no late
// frame, with 40 ms and more giving some (docs/audio.md gives the search).
constexpr unsigned long kSmallFramesPerCallback = 512;
constexpr double kSmallMinimumLatencySeconds = 0.030;

class PortAudioStream final : public Stream {
 public:
  PortAudioStream(Direction direction, BufferQueue& queue) : direction_(direction), queue_(queue) {
    StreamOpened();
  }

  ~PortAudioStream() override {
    if (stream_ != nullptr) {
      Pa_AbortStream(stream_);
      Pa_CloseStream(stream_);
    }
    StreamClosed();
  }

  Result OpenOn(PaDeviceIndex device, Buffering buffering) {
    const bool small = buffering == Buffering::Small;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (info == nullptr) return kBadDevice;
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = 1;
    parameters.sampleFormat = paInt16;
    const bool capture = direction_ == Direction::Capture;
    parameters.suggestedLatency =
        small ? std::max(kSmallMinimumLatencySeconds,
                          capture ? info->defaultLowInputLatency : info->defaultLowOutputLatency)
               : std::max(kMinimumLatencySeconds,
                          capture ? info->defaultHighInputLatency : info->defaultHighOutputLatency);
    const PaError error = Pa_OpenStream(
        &stream_, capture ? &parameters : nullptr, capture ? nullptr : &parameters, kSampleRate,
        small ? kSmallFramesPerCallback : kFramesPerCallback, paClipOff | paDitherOff,
        &Callback, this);
    if (error != paNoError) {
      stream_ = nullptr;
      return kDeviceFailed;
    }
    // A sound thread that waits behind busy processes loses sound; where the system allows it
    // (root, or an rtprio limit), ALSA's thread gets real-time priority.
    if (Pa_GetHostApiInfo(info->hostApi)->type == paALSA) PaAlsa_EnableRealtimeScheduling(stream_, 1);
    return kOk;
  }

  Result Start() override {
    if (Pa_IsStreamActive(stream_) == 1) return kOk;
    if (Pa_StartStream(stream_) != paNoError) return kDeviceFailed;
    started_.store(true);
    return kOk;
  }

  Result Stop() override {
    started_.store(false);
    return Pa_IsStreamStopped(stream_) == 1 || Pa_AbortStream(stream_) == paNoError ? kOk : kDeviceFailed;
  }

  // A started stream that is no longer active was stopped by PortAudio: the device or the
  // sound server went away.
  bool Alive() const override { return !started_.load() || Pa_IsStreamActive(stream_) == 1; }

  int32_t OutputLatencyMs() const override {
    const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
    return info == nullptr ? 0 : static_cast<int32_t>(std::ceil(info->outputLatency * 1000.0));
  }

  DeviceClock Clock() const override { return clock_.Read(); }

 private:
  static int Callback(const void* input, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags, void* self) {
    auto* stream = static_cast<PortAudioStream*>(self);
    const bool capture = stream->direction_ == Direction::Capture;
    // The buffer's first sample met the device at its ADC or DAC time, on the stream's clock.
    const double first = capture ? time->inputBufferAdcTime : time->outputBufferDacTime;
    const double offset = first > 0 ? first - time->currentTime : 0;
    const double firstSeconds = SteadySeconds() + offset;
    size_t silent = 0;
    size_t moved = 0;
    if (capture) {
      moved = stream->queue_.Fill(static_cast<const int16_t*>(input), frames);
    } else {
      silent = stream->StartSilence(firstSeconds, frames);
      auto* out = static_cast<int16_t*>(output);
      std::fill_n(out, silent, int16_t{0});
      moved = stream->queue_.Drain(out + silent, frames - silent);
      if (moved < frames - silent) stream->sounding_ = false;
    }
    const double last = firstSeconds + (static_cast<double>(silent + moved) - 1) / kSampleRate;
    stream->clock_.Moved(static_cast<int64_t>(moved), static_cast<int64_t>(frames - silent), last);
    return paContinue;
  }

  // Playback, on the callback thread: the silence that goes before queued sound starting after
  // silence, so that it is heard at the time PlayFrom asked for (none without one).
  size_t StartSilence(double firstSeconds, size_t frames) {
    if (!sounding_ && queue_.QueuedSamples() > 0) {
      sounding_ = true;
      const double ahead = startAt_.exchange(0) - firstSeconds;
      cushion_ = ahead > 0 ? static_cast<size_t>(ahead * kSampleRate) : 0;
    }
    const size_t silent = std::min(cushion_, frames);
    cushion_ -= silent;
    return silent;
  }

 public:
  void PlayFrom(double steadySeconds) override { startAt_.store(steadySeconds); }

 private:
  const Direction direction_;
  BufferQueue& queue_;
  PaStream* stream_ = nullptr;
  std::atomic<bool> started_{false};
  StreamClock clock_;
  // Playback, on the callback thread only: queued sound is flowing, and the frames of silence
  // still to play before it; startAt_ is set by the caller's thread (PlayFrom).
  bool sounding_ = false;
  size_t cushion_ = 0;
  std::atomic<double> startAt_{0};
};

class PortAudio final : public Backend {
 public:
  PortAudio() {
    if (!DiagnosticsWanted()) snd_lib_error_set_handler(&IgnoreAlsaError);
    ready_ = InitialiseQuietly();
    if (!ready_) return;
    ListDevices(Pa_GetDefaultInputDevice(), [](const PaDeviceInfo& d) { return d.maxInputChannels > 0; },
                capture_);
    ListDevices(Pa_GetDefaultOutputDevice(), [](const PaDeviceInfo& d) { return d.maxOutputChannels > 0; },
                playback_);
  }

  int32_t DeviceCount(Direction direction) override {
    return static_cast<int32_t>(List(direction).size());
  }

  std::string DeviceName(Direction direction, int32_t device) override {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(List(direction)[static_cast<size_t>(device)]);
    return info != nullptr && info->name != nullptr ? info->name : "";
  }

  Result Open(Direction direction, int32_t device, Buffering buffering, BufferQueue& queue,
              std::unique_ptr<Stream>& stream) override {
    auto opened = std::make_unique<PortAudioStream>(direction, queue);
    Result result = opened->OpenOn(List(direction)[static_cast<size_t>(device)], buffering);
    if (result == kOk && direction == Direction::Playback) result = opened->Start();
    if (result != kOk) return result;
    stream = std::move(opened);
    return kOk;
  }

  void Sleep(int32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  std::string SetupError() const override { return ready_ ? "" : "PortAudio could not start"; }

 private:
  template <typename Fits>
  static void ListDevices(PaDeviceIndex preferred, Fits fits, std::vector<PaDeviceIndex>& list) {
    if (preferred != paNoDevice) list.push_back(preferred);
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
      if (i != preferred && info != nullptr && fits(*info)) list.push_back(i);
    }
  }

  const std::vector<PaDeviceIndex>& List(Direction direction) const {
    return direction == Direction::Capture ? capture_ : playback_;
  }

  bool ready_ = false;
  std::vector<PaDeviceIndex> capture_;
  std::vector<PaDeviceIndex> playback_;
};

}  // namespace

Backend& PortAudioBackend() {
  // Initialised once and never terminated: streams may still close during process exit.
  static PortAudio* backend = new PortAudio;
  return *backend;
}

}  // namespace mb::wave
