#include "engine/audio/devices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"
#include "engine/core/spectrum_record.h"
#include "mimicbox/mb_reports.h"

namespace mb {

namespace {

// Beside the wave layer's results: the device's buffers could not be allocated.
constexpr int32_t kNoMemory = -1;

// How long a wait for a buffer goes before it looks again whether the device is still there.
constexpr int32_t kLivenessCheckMs = 20;

// Sends `message` followed by the device's name.
void ReportDevice(const char* message, const DeviceBuffers& buffers) {
  char text[96];
  std::snprintf(text, sizeof text, "%s%s", message, buffers.name);
  MB_ReportMessage(text);
}

// Sends `message`, the device's name and why it could not be opened, in parentheses.
void ReportUnavailable(const char* message, const DeviceBuffers& buffers, int32_t result) {
  const std::string reason = result == kNoMemory ? "not enough memory" : wave::ErrorText(result);
  char text[160];
  std::snprintf(text, sizeof text, "%s%s (%s)", message, buffers.name, reason.c_str());
  MB_ReportMessage(text);
}

// The wave layer's name of the device, or its number when the layer knows no such device.
void NameDevice(DeviceBuffers& buffers, wave::Direction direction, int32_t device) {
  const std::string name = wave::DeviceName(direction, device);
  if (name.empty()) {
    std::snprintf(buffers.name, sizeof buffers.name, "device %d", device);
  } else {
    std::snprintf(buffers.name, sizeof buffers.name, "%s", name.c_str());
  }
}

bool AllocateBuffers(DeviceBuffers& buffers) {
  for (int32_t i = 0; i < kDeviceBuffers; ++i) {
    buffers.memory[i] = new (std::nothrow) int16_t[buffers.samples]();
    wave::Header& header = buffers.headers[i];
    header.data = buffers.memory[i];
    header.bufferLength = buffers.samples * 2;
    if (header.data == nullptr) return false;
  }
  return true;
}

// Unprepares and frees the buffers and closes the device; safe on a half-made open.
void ReleaseBuffers(DeviceBuffers& buffers) {
  if (buffers.handle != nullptr) wave::Reset(buffers.handle);
  for (int32_t i = 0; i < kDeviceBuffers; ++i) {
    if (buffers.handle != nullptr) wave::Unprepare(buffers.handle, &buffers.headers[i]);
    buffers.headers[i].data = nullptr;
    delete[] buffers.memory[i];
    buffers.memory[i] = nullptr;
  }
  if (buffers.handle != nullptr) wave::Close(buffers.handle);
  buffers.handle = nullptr;
}

// Allocates, opens and prepares; the result of the first step that failed.
int32_t OpenPrepared(DeviceBuffers& buffers, wave::Direction direction, int32_t device, DeviceUse use,
                     wave::Role role = wave::Role::Clock) {
  NameDevice(buffers, direction, device);
  buffers.lost = false;
  buffers.samples = use == DeviceUse::RealTimeFrames ? kFrameSamples : kBlockSamples;
  const wave::Buffering buffering =
      use == DeviceUse::Blocks ? wave::Buffering::Ample : wave::Buffering::Small;
  int32_t result = AllocateBuffers(buffers)
                       ? wave::Open(direction, device, &buffers.handle, buffering, role)
                       : kNoMemory;
  for (int32_t i = 0; result == wave::kOk && i < kDeviceBuffers; ++i) {
    result = wave::Prepare(buffers.handle, &buffers.headers[i]);
  }
  return result;
}

// Queues the four capture buffers in order and starts capturing.
int32_t QueueAndStartCapture() {
  for (int32_t i = 0; i < kDeviceBuffers; ++i) {
    const int32_t result = wave::Queue(CaptureDevice.handle, &CaptureHeaders[i]);
    if (result != wave::kOk) return result;
    CaptureQueue[i] = i;
  }
  // A stream that opens but never starts would be waited on for ever.
  return wave::Start(CaptureDevice.handle);
}

// A failed open leaves nothing behind and says which device could not be used, and why.
bool OpenFailed(DeviceBuffers& buffers, int32_t result, const char* message) {
  ReleaseBuffers(buffers);
  ReportUnavailable(message, buffers, result);
  return false;
}

// False once the open device has gone away; the first time, reports `message` and its name.
bool StillThere(DeviceBuffers& buffers, const char* message) {
  if (buffers.lost) return false;
  if (buffers.handle == nullptr || wave::Alive(buffers.handle)) return true;
  buffers.lost = true;
  ReportDevice(message, buffers);
  return false;
}

}  // namespace

bool MB_OpenCapture(DeviceUse use) {
  if (CaptureOpen.load()) return true;
  int32_t result = OpenPrepared(CaptureDevice, wave::Direction::Capture, CaptureDeviceId.load(), use);
  if (result == wave::kOk) result = QueueAndStartCapture();
  if (result != wave::kOk) return OpenFailed(CaptureDevice, result, MB_MESSAGE_CAPTURE_UNAVAILABLE);
  CaptureOpen.store(true);
  return true;
}

int32_t MB_WaitCaptureBuffer() {
  while (true) {
    if (CaptureDevice.handle == nullptr || !CaptureOpen.load()) return -1;
    const int32_t i = CaptureQueue[0];
    if (i < 0 || i >= kDeviceBuffers) return -1;
    wave::Header* head = &CaptureHeaders[i];
    if (head->done.load(std::memory_order_acquire)) return i;
    wave::WaitForDone(CaptureDevice.handle, &head, 1, kLivenessCheckMs);
    // A vanished device fills nothing more: it ends the recording like a closed one.
    if (!StillThere(CaptureDevice, MB_MESSAGE_CAPTURE_LOST)) return -1;
  }
}

bool MB_TakeCaptureBuffer(int32_t index, int16_t* destination) {
  wave::Header& header = CaptureHeaders[index];
  if (header.data == nullptr) return false;
  std::memcpy(destination, header.data,
              static_cast<size_t>(std::min(header.bufferLength, CaptureDevice.samples * 2)));
  std::rotate(CaptureQueue, CaptureQueue + 1, CaptureQueue + kDeviceBuffers);
  wave::Queue(CaptureDevice.handle, &header);
  return true;
}

int32_t MB_SkipStaleCaptureBuffers(int32_t newer) {
  // Counted once, at the call: a device that fills a given-back buffer at once (a virtual one,
  // or a backlog the device keeps) must not keep the reader skipping for ever.
  int32_t filled = 0;
  while (filled < kDeviceBuffers &&
         CaptureHeaders[CaptureQueue[filled]].done.load(std::memory_order_acquire)) {
    ++filled;
  }
  int32_t skipped = 0;
  for (; CaptureOpen.load() && skipped < filled - newer; ++skipped) {
    wave::Header& stale = CaptureHeaders[CaptureQueue[0]];
    std::rotate(CaptureQueue, CaptureQueue + 1, CaptureQueue + kDeviceBuffers);
    wave::Queue(CaptureDevice.handle, &stale);
  }
  return skipped;
}

bool MB_CloseCapture() {
  if (!CaptureOpen.load()) return true;
  CaptureOpen.store(false);
  wave::Stop(CaptureDevice.handle);
  ReleaseBuffers(CaptureDevice);
  return true;
}

namespace {

// One playback device and its bookkeeping: the output's (PlaybackDevice) or, in a real-time
// run, the monitor's (MonitorDevice). The same steps serve both.
struct PlaybackSide {
  DeviceBuffers& buffers;
  int32_t& buffersUsed;
  std::atomic<bool>& open;
};

PlaybackSide Output() { return {PlaybackDevice, PlaybackBuffersUsed, PlaybackOpen}; }
PlaybackSide Monitor() { return {MonitorDevice, MonitorBuffersUsed, MonitorOpen}; }

// The playback stream starts inside the open.
bool OpenPlaybackSide(PlaybackSide side, int32_t device, DeviceUse use, wave::Role role) {
  if (side.open.load()) return true;
  const int32_t result = OpenPrepared(side.buffers, wave::Direction::Playback, device, use, role);
  if (result != wave::kOk) return OpenFailed(side.buffers, result, MB_MESSAGE_PLAYBACK_UNAVAILABLE);
  side.buffersUsed = 0;
  side.open.store(true);
  return true;
}

int32_t FirstPlayedBuffer(PlaybackSide side) {
  for (int32_t i = 0; i < kDeviceBuffers; ++i) {
    if (side.buffers.headers[i].done.load(std::memory_order_acquire)) return i;
  }
  return -1;
}

void WritePlaybackSide(PlaybackSide side, const int16_t* samples, int32_t count) {
  int32_t index = -1;
  if (side.buffersUsed < kDeviceBuffers) {
    index = side.buffersUsed++;
  } else {
    index = FirstPlayedBuffer(side);
    if (index < 0) return;
  }
  if (!side.open.load()) return;
  wave::Header& header = side.buffers.headers[index];
  count = std::clamp(count, 0, side.buffers.samples);
  header.bufferLength = count * 2;
  std::memcpy(header.data, samples, static_cast<size_t>(count) * 2);
  wave::Queue(side.buffers.handle, &header);
}

void ClosePlaybackSide(PlaybackSide side) {
  if (!side.open.load()) return;
  side.open.store(false);
  ReleaseBuffers(side.buffers);
}

void PlaybackSideFrom(PlaybackSide side, double steadySeconds) {
  if (side.open.load()) wave::PlayFrom(side.buffers.handle, steadySeconds);
}

bool PlaybackSideUsable(PlaybackSide side) {
  return side.open.load() && side.buffers.handle != nullptr &&
         StillThere(side.buffers, MB_MESSAGE_PLAYBACK_LOST);
}

}  // namespace

bool MB_OpenPlayback(DeviceUse use) {
  return OpenPlaybackSide(Output(), PlaybackDeviceId.load(), use, wave::Role::Clock);
}

void MB_WaitPlaybackBuffer() {
  wave::Header* all[kDeviceBuffers];
  for (int32_t i = 0; i < kDeviceBuffers; ++i) all[i] = &PlaybackHeaders[i];
  while (PlaybackBuffersUsed >= kDeviceBuffers && FirstPlayedBuffer(Output()) < 0) {
    wave::WaitForDone(PlaybackDevice.handle, all, kDeviceBuffers, kLivenessCheckMs);
    if (!MB_PlaybackUsable()) return;
  }
}

void MB_WritePlaybackBlock(const int16_t* samples) {
  MB_WritePlayback(samples, PlaybackDevice.samples);
}

void MB_WritePlayback(const int16_t* samples, int32_t count) {
  WritePlaybackSide(Output(), samples, count);
}

bool MB_ClosePlayback() {
  ClosePlaybackSide(Output());
  return true;
}

void MB_PlaybackFrom(double steadySeconds) { PlaybackSideFrom(Output(), steadySeconds); }

bool MB_PlaybackUsable() { return PlaybackSideUsable(Output()); }

double MB_PlaybackLatencySeconds() {
  return PlaybackOpen.load() ? wave::OutputLatencyMs(PlaybackDevice.handle) / 1000.0 : 0;
}

bool MB_OpenMonitor(int32_t device, DeviceUse use) {
  return OpenPlaybackSide(Monitor(), device, use, wave::Role::Extra);
}

void MB_WriteMonitor(const int16_t* samples, int32_t count) {
  WritePlaybackSide(Monitor(), samples, count);
}

void MB_MonitorFrom(double steadySeconds) { PlaybackSideFrom(Monitor(), steadySeconds); }

bool MB_MonitorLost() { return MonitorOpen.load() && !PlaybackSideUsable(Monitor()); }

void MB_CloseMonitor() { ClosePlaybackSide(Monitor()); }

void MB_WaitPlayout() {
  constexpr int32_t kPlayoutMs = 1500;  // four blocks
  constexpr int32_t kStepMs = 10;
  if (!PlaybackOpen.load()) {
    wave::Sleep(kPlayoutMs);
    return;
  }
  // A device that goes away meanwhile ends the wait: nothing more of it will be heard.
  const int32_t total = kPlayoutMs + wave::OutputLatencyMs(PlaybackDevice.handle);
  for (int32_t waited = 0; waited < total && MB_PlaybackUsable(); waited += kStepMs) {
    wave::Sleep(kStepMs);
  }
}

}  // namespace mb
