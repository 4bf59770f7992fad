#include "platform/wave/pulse_stream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>

namespace mb::wave {

namespace {

constexpr size_t kFrameBytes = 2;  // mono, 16-bit

// The buffering asked of the server (bench/audio/loopback_latency measures what it gives).
// Ample: playback keeps kPlaybackTarget queued at the server and is asked for more each
// kPlaybackRequest; capture is sent what entered the server every kCaptureFragment. Less than
// this made the server itself run dry on this busy two-core machine now and then. Small (real
// time): a few milliseconds each, so that sound is heard soon after it is queued.
constexpr double kPlaybackTarget = 0.200;
constexpr double kPlaybackRequest = 0.040;
constexpr double kCaptureFragment = 0.020;
constexpr double kSmallPlaybackTarget = 0.030;
constexpr double kSmallPlaybackRequest = 0.005;
constexpr double kSmallCaptureFragment = 0.005;
// Ample: queued sound that starts after silence (the first block, or the next after the queue
// ran dry) is held back this long, so that a block queued a little later than the last one
// still comes before the queue runs dry. Small starts at once: real time keeps its delay itself.
constexpr double kStartCushion = 0.150;

uint32_t Bytes(double seconds) { return static_cast<uint32_t>(seconds * kSampleRate) * kFrameBytes; }

pa_buffer_attr Attributes(Direction direction, Buffering buffering) {
  const bool small = buffering == Buffering::Small;
  constexpr uint32_t kServerChooses = static_cast<uint32_t>(-1);
  pa_buffer_attr attr{kServerChooses, kServerChooses, kServerChooses, kServerChooses, kServerChooses};
  if (direction == Direction::Playback) {
    attr.tlength = Bytes(small ? kSmallPlaybackTarget : kPlaybackTarget);
    attr.minreq = Bytes(small ? kSmallPlaybackRequest : kPlaybackRequest);
    attr.prebuf = small ? 0 : attr.tlength;  // ample: after running dry, start again full
  } else {
    attr.fragsize = Bytes(small ? kSmallCaptureFragment : kCaptureFragment);
  }
  return attr;
}

// Where the last of `moved` samples of a transfer of `frames` met the device, when the
// transfer's end is `endSeconds` (playback: the first sample after what was written is heard
// then; capture: the first sample after what was read entered then).
double LastMovedSeconds(double endSeconds, size_t moved, size_t frames) {
  return endSeconds - static_cast<double>(frames - moved + 1) / kSampleRate;
}

}  // namespace

PulseStream::PulseStream(PulseConnection& connection, Direction direction, Buffering buffering,
                         BufferQueue& queue)
    : connection_(connection), direction_(direction), buffering_(buffering), queue_(queue) {}

Result PulseStream::Open(PulseConnection& connection, Direction direction, Buffering buffering,
                         const std::string& device, BufferQueue& queue,
                         std::unique_ptr<Stream>& stream) {
  std::unique_ptr<PulseStream> opened(new PulseStream(connection, direction, buffering, queue));
  const Result result = opened->Connect(device);
  if (result == kOk) stream = std::move(opened);
  return result;
}

Result PulseStream::Connect(const std::string& device) {
  const pa_sample_spec spec{PA_SAMPLE_S16NE, kSampleRate, 1};
  const bool capture = direction_ == Direction::Capture;
  stream_ = pa_stream_new(connection_.context(), capture ? "Recording" : "Playback", &spec, nullptr);
  if (stream_ == nullptr) return kDeviceFailed;
  pa_stream_set_state_callback(stream_, &OnState, this);
  const pa_buffer_attr attr = Attributes(direction_, buffering_);
  auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                              PA_STREAM_AUTO_TIMING_UPDATE);
  // A device chosen by name ends with its device; the default follows the server's choice.
  if (!device.empty()) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
  const char* name = device.empty() ? nullptr : device.c_str();
  int connected = 0;
  if (capture) {
    pa_stream_set_read_callback(stream_, &OnReadable, this);
    flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_START_CORKED);
    connected = pa_stream_connect_record(stream_, name, &attr, flags);
  } else {
    pa_stream_set_write_callback(stream_, &OnWritable, this);
    connected = pa_stream_connect_playback(stream_, name, &attr, flags, nullptr, nullptr);
  }
  if (connected < 0) return kDeviceFailed;
  const auto settled = [this] {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  };
  connection_.WaitUntil(settled, PulseConnection::kReplySeconds);
  return pa_stream_get_state(stream_) == PA_STREAM_READY ? kOk : kDeviceFailed;
}

PulseStream::~PulseStream() {
  PulseLock lock(connection_);
  if (stream_ == nullptr) return;
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
}

Result PulseStream::Start() {
  PulseLock lock(connection_);
  capturing_.store(true);
  return Cork(false);
}

Result PulseStream::Stop() {
  PulseLock lock(connection_);
  capturing_.store(false);
  return Cork(true);
}

Result PulseStream::Cork(bool cork) {
  if (failed_.load()) return kDeviceFailed;
  return connection_.Finish(pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr)) ? kOk : kDeviceFailed;
}

int32_t PulseStream::OutputLatencyMs() const {
  PulseLock lock(connection_);
  return static_cast<int32_t>(std::ceil(LatencySeconds() * 1000.0));
}

double PulseStream::LatencySeconds() const {
  pa_usec_t usec = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream_, &usec, &negative) != 0) {
    // No timing from the server yet: what we asked it to keep.
    const bool small = buffering_ == Buffering::Small;
    return direction_ == Direction::Playback ? (small ? kSmallPlaybackTarget : kPlaybackTarget)
                                             : (small ? kSmallCaptureFragment : kCaptureFragment);
  }
  const double seconds = static_cast<double>(usec) / 1e6;
  return negative != 0 ? -seconds : seconds;
}

void PulseStream::OnState(pa_stream* stream, void* self) {
  auto* s = static_cast<PulseStream*>(self);
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) s->failed_.store(true);
  s->connection_.Signal();
}

void PulseStream::OnReadable(pa_stream*, size_t, void* self) { static_cast<PulseStream*>(self)->TakeCaptured(); }

void PulseStream::OnWritable(pa_stream*, size_t bytes, void* self) { static_cast<PulseStream*>(self)->Feed(bytes); }

void PulseStream::TakeCaptured() {
  static const int16_t kSilence[4096] = {};
  const void* data = nullptr;
  size_t bytes = 0;
  while (pa_stream_peek(stream_, &data, &bytes) == 0 && bytes > 0) {
    const size_t frames = bytes / kFrameBytes;
    size_t moved = 0;
    if (capturing_.load()) {
      if (data != nullptr) {
        moved = queue_.Fill(static_cast<const int16_t*>(data), frames);
      } else {  // a hole in the stream is silence
        for (size_t n = 0; n < frames; n += std::size(kSilence))
          moved += queue_.Fill(kSilence, std::min(frames - n, std::size(kSilence)));
      }
    }
    pa_stream_drop(stream_);
    if (capturing_.load())
      clock_.Moved(static_cast<int64_t>(moved), static_cast<int64_t>(frames),
                   LastMovedSeconds(SteadySeconds() - LatencySeconds(), moved, frames));
  }
}

size_t PulseStream::StartCushion(double startAt) const {
  if (startAt <= 0) {
    return buffering_ == Buffering::Small ? 0 : static_cast<size_t>(kStartCushion * kSampleRate);
  }
  // What is written now is heard after the stream's latency.
  const double ahead = startAt - (SteadySeconds() + LatencySeconds());
  return ahead > 0 ? static_cast<size_t>(ahead * kSampleRate) : 0;
}

void PulseStream::Feed(size_t bytes) {
  while (bytes >= kFrameBytes) {
    void* data = nullptr;
    size_t size = bytes;
    if (pa_stream_begin_write(stream_, &data, &size) < 0 || data == nullptr) return;
    const size_t frames = std::min(size, bytes) / kFrameBytes;
    if (frames == 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    auto* out = static_cast<int16_t*>(data);
    if (!sounding_ && queue_.QueuedSamples() > 0) {
      sounding_ = true;
      cushion_ = StartCushion(startAt_.exchange(0));
    }
    const size_t silent = std::min(cushion_, frames);
    std::fill_n(out, silent, int16_t{0});
    cushion_ -= silent;
    const size_t wanted = frames - silent;
    const size_t moved = wanted > 0 ? queue_.Drain(out + silent, wanted) : 0;
    if (moved < wanted) sounding_ = false;  // ran dry: what comes next starts with a cushion again
    if (pa_stream_write(stream_, data, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= frames * kFrameBytes;
    clock_.Moved(static_cast<int64_t>(moved), static_cast<int64_t>(wanted),
                 LastMovedSeconds(SteadySeconds() + LatencySeconds(), moved, wanted));
  }
}

}  // namespace mb::wave
