/*
 * Front of the wave layer: it picks one Backend once, from MIMICBOX_AUDIO or from a test's
 * SelectBackend, and forwards the lists and operations to it. An open device is a heap Device that
 * pairs the back end's Stream with the BufferQueue that the stream fills or drains. The public
 * calls check the handle, move headers into and out of the queue and prompt the stream. A device
 * opened with Role::Clock is also recorded per direction under g_openLock, so CurrentClock can
 * read its stream from any thread.
 */
#include "platform/wave/wave.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/wave/backend.h"
#include "platform/wave/virtual_backend.h"

namespace mb::wave {

struct Device {
  Direction direction;
  BufferQueue queue;
  std::unique_ptr<Stream> stream;
};

namespace {

// Atomic because SelectBackend may store while other threads load through CurrentBackend.
std::atomic<Backend*> g_backend{nullptr};
std::once_flag g_chosen;

// The clock device open now in each direction, for CurrentClock. A device leaves this list before
// its stream is destroyed, under the lock that CurrentClock holds while it reads the stream.
std::mutex g_openLock;
// Index 0 is capture and 1 is playback; a later Clock open replaces an earlier one's entry.
Device* g_open[2] = {nullptr, nullptr};

Device*& OpenSlot(Direction direction) { return g_open[direction == Direction::Capture ? 0 : 1]; }

// MIMICBOX_AUDIO: "pulse" or "portaudio" forces that back end, "virtual…" is the virtual back
// end (virtual_backend.h); unset or empty, the sound server's devices when one answers. The
// chosen back end is never destroyed: streams may still close during process exit.
Backend* Choose(const std::string& setting) {
  if (setting == "portaudio") return &PortAudioBackend();
  if (setting == "pulse") return NewPulseBackend().release();
  if (!setting.empty()) return VirtualBackendFromSetting(setting);
  // With no setting, the server back end is kept only if it reports no setup error; otherwise it
  // is destroyed here and PortAudio is used.
  std::unique_ptr<Backend> server = NewPulseBackend();
  if (server->SetupError().empty()) return server.release();
  return &PortAudioBackend();
}

void ChooseFromEnvironment() {
  const char* setting = std::getenv("MIMICBOX_AUDIO");
  Backend* chosen = Choose(setting == nullptr ? "" : setting);
  Backend* none = nullptr;
  g_backend.compare_exchange_strong(none, chosen);  // a test's selection wins
}

bool Usable(const Device* handle) { return handle != nullptr && handle->stream != nullptr; }

}  // namespace

Backend& CurrentBackend() {
  // The first list or device call makes the choice; concurrent first calls wait for that one
  // choice.
  std::call_once(g_chosen, ChooseFromEnvironment);
  return *g_backend.load();
}

void SelectBackend(Backend& backend) {
  // Using up the once flag keeps ChooseFromEnvironment from ever running later; if it already ran,
  // this store replaces its choice.
  std::call_once(g_chosen, [] {});  // the environment no longer decides
  g_backend.store(&backend);
}

std::string ShortDeviceName(const std::string& name) {
  constexpr size_t kMaxBytes = 31;
  if (name.size() <= kMaxBytes) return name;
  // Steps back over continuation bytes (10xxxxxx): with a 3-byte character at bytes 30 to 32, end
  // moves to 30 and 30 bytes are kept.
  size_t end = kMaxBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

int32_t DeviceCount(Direction direction) { return CurrentBackend().DeviceCount(direction); }

std::string DeviceName(Direction direction, int32_t device) {
  if (device < 0 || device >= DeviceCount(direction)) return {};
  return ShortDeviceName(CurrentBackend().DeviceName(direction, device));
}

void RefreshDevices() { CurrentBackend().Refresh(); }

std::string DefaultDeviceName(Direction direction) {
  return ShortDeviceName(CurrentBackend().DefaultDeviceName(direction));
}

uint64_t DeviceListGeneration() { return CurrentBackend().DeviceListGeneration(); }

std::string ErrorText(int32_t result) {
  switch (result) {
    case kOk: return "no error";
    case kBadDevice: return "no such device";
    case kInvalidHandle: return "the device is not open";
    case kUnprepared: return "the buffer is not prepared";
    case kStillQueued: return "the buffer is still queued";
    case kDeviceFailed: return "the device failed or vanished";
    default: return "unknown error";
  }
}

Result Open(Direction direction, int32_t device, Device** handle, Buffering buffering, Role role) {
  *handle = nullptr;
  // The handle is cleared first, so every failure leaves it null.
  if (device < 0 || device >= DeviceCount(direction)) return kBadDevice;
  auto opened = std::make_unique<Device>();
  opened->direction = direction;
  const Result result = CurrentBackend().Open(direction, device, buffering, opened->queue,
                                              opened->stream);
  if (result != kOk) return result;
  *handle = opened.release();
  // Registered only after the back end opened, so CurrentClock never sees a device that failed to
  // open.
  if (role == Role::Clock) {
    std::lock_guard<std::mutex> guard(g_openLock);
    OpenSlot(direction) = *handle;
  }
  return kOk;
}

Result Prepare(Device* handle, Header* header) {
  if (!Usable(handle)) return kInvalidHandle;
  // Clearing done keeps a reused header from looking finished.
  if (header->data == nullptr || header->bufferLength <= 0) return kUnprepared;
  header->prepared = true;
  header->done.store(false);
  return kOk;
}

Result Unprepare(Device* handle, Header* header) {
  if (!Usable(handle)) return kInvalidHandle;
  if (handle->queue.IsQueued(header)) return kStillQueued;
  header->prepared = false;
  return kOk;
}

Result Queue(Device* handle, Header* header) {
  if (!Usable(handle)) return kInvalidHandle;
  if (!header->prepared) return kUnprepared;
  if (handle->queue.IsQueued(header)) return kStillQueued;
  handle->queue.Push(header);
  // The stream is told after the push, so the header is already queued when the stream reacts.
  handle->stream->Queued();
  return kOk;
}

Result Start(Device* handle) {
  if (!Usable(handle)) return kInvalidHandle;
  // Playback needs no start: it plays silence from Open and plays queued buffers as they come.
  return handle->direction == Direction::Capture ? handle->stream->Start() : kOk;
}

Result Stop(Device* handle) {
  if (!Usable(handle)) return kInvalidHandle;
  if (handle->direction == Direction::Playback) return kOk;
  const Result result = handle->stream->Stop();
  handle->queue.ReturnPartial();
  return result;
}

Result Reset(Device* handle) {
  if (!Usable(handle)) return kInvalidHandle;
  // Only capture is stopped; playback keeps running on an emptied queue.
  if (handle->direction == Direction::Capture) handle->stream->Stop();
  handle->queue.ReturnAll();
  return kOk;
}

Result Close(Device* handle) {
  if (!Usable(handle)) return kInvalidHandle;
  {
    std::lock_guard<std::mutex> guard(g_openLock);
    // Only this handle's own entry is cleared, and that is done before the stream goes, under the
    // lock CurrentClock holds.
    if (OpenSlot(handle->direction) == handle) OpenSlot(handle->direction) = nullptr;
  }
  handle->stream.reset();  // stopped: nothing touches the queue any more
  handle->queue.ReturnAll();
  delete handle;
  return kOk;
}

void PlayFrom(Device* handle, double steadySeconds) {
  if (Usable(handle) && handle->direction == Direction::Playback) handle->stream->PlayFrom(steadySeconds);
}

bool WaitForDone(Device* handle, Header* const* headers, int32_t count, int32_t timeoutMs) {
  // A count of zero or less returns at once instead of waiting out the timeout.
  if (!Usable(handle) || count <= 0) return false;
  return handle->queue.WaitForDone(headers, static_cast<size_t>(count),
                                   std::chrono::milliseconds(timeoutMs));
}

bool Alive(const Device* handle) { return Usable(handle) && handle->stream->Alive(); }

int32_t OutputLatencyMs(const Device* handle) {
  return Usable(handle) ? handle->stream->OutputLatencyMs() : 0;
}

bool CaptureToSoundSeconds(const DeviceClock& capture, const DeviceClock& playback,
                           int64_t unplayed, double& seconds) {
  if (!capture.valid || !playback.valid) return false;
  // Capture at 44100 frames, last at 10.0 s, and playback at 22050 frames, last at 10.3 s, with 0
  // unplayed give 0.3 + 22050/44100 = 0.8 s.
  seconds = (playback.seconds - capture.seconds) +
            static_cast<double>(capture.frames - playback.frames - unplayed) / kSampleRate;
  return true;
}

DeviceClock CurrentClock(Direction direction) {
  std::lock_guard<std::mutex> guard(g_openLock);
  const Device* open = OpenSlot(direction);
  // With no clock device open, valid stays false in the default DeviceClock.
  return Usable(open) ? open->stream->Clock() : DeviceClock{};
}

void Sleep(int32_t ms) { CurrentBackend().Sleep(ms); }

std::string SetupError() { return CurrentBackend().SetupError(); }

}  // namespace mb::wave
