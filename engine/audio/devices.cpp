#include "engine/audio/devices.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/capacities.h"

namespace mb {

namespace {

// An error's text is fetched and dropped: nothing is reported to the caller but the result.
void DropErrorText(int32_t result) { (void)wave::ErrorText(result); }

bool AllocateBuffers(DeviceBuffers& buffers) {
  for (int32_t i = 0; i < kDeviceBuffers; ++i) {
    buffers.memory[i] = new (std::nothrow) int16_t[kBlockSamples]();
    wave::Header& header = buffers.headers[i];
    header.data = buffers.memory[i];
    header.bufferLength = kBlockBytes;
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

// Allocates, opens and prepares; on any failure releases everything and returns false.
bool OpenPrepared(DeviceBuffers& buffers, wave::Direction direction, int32_t device) {
  int32_t result = AllocateBuffers(buffers) ? wave::Open(direction, device, &buffers.handle)
                                            : wave::kDeviceFailed;
  for (int32_t i = 0; result == wave::kOk && i < kDeviceBuffers; ++i) {
    result = wave::Prepare(buffers.handle, &buffers.headers[i]);
  }
  if (result == wave::kOk) return true;
  DropErrorText(result);
  ReleaseBuffers(buffers);
  return false;
}

}  // namespace

bool MB_OpenCapture() {
  if (CaptureOpen.load()) return true;
  if (!OpenPrepared(CaptureDevice, wave::Direction::Capture, CaptureDeviceId.load())) return false;
  for (int32_t i = 0; i < kDeviceBuffers; ++i) {
    const int32_t result = wave::Queue(CaptureDevice.handle, &CaptureHeaders[i]);
    if (result != wave::kOk) {
      DropErrorText(result);
      ReleaseBuffers(CaptureDevice);
      return false;
    }
    CaptureQueue[i] = i;
  }
  CaptureOpen.store(true);
  wave::Start(CaptureDevice.handle);
  return true;
}

int32_t MB_WaitCaptureBuffer() {
  for (uint32_t polls = 1;; ++polls) {
    const int32_t i = CaptureQueue[0];
    if (i >= 0 && i < kDeviceBuffers && CaptureOpen.load() &&
        CaptureHeaders[i].done.load(std::memory_order_acquire)) {
      return i;
    }
    if (CaptureDevice.handle == nullptr || !CaptureOpen.load()) return -1;
    if (polls % 1024 == 0) {
      wave::Sleep(1);
      // A vanished device fills nothing more: it ends the recording like a closed one.
      if (!wave::Alive(CaptureDevice.handle)) return -1;
    }
  }
}

bool MB_TakeCaptureBuffer(int32_t index, int16_t* destination) {
  wave::Header& header = CaptureHeaders[index];
  if (header.data == nullptr) return false;
  std::memcpy(destination, header.data, static_cast<size_t>(std::min(header.bufferLength, kBlockBytes)));
  std::rotate(CaptureQueue, CaptureQueue + 1, CaptureQueue + kDeviceBuffers);
  wave::Queue(CaptureDevice.handle, &header);
  return true;
}

bool MB_CloseCapture() {
  if (!CaptureOpen.load()) return true;
  CaptureOpen.store(false);
  wave::Stop(CaptureDevice.handle);
  ReleaseBuffers(CaptureDevice);
  return true;
}

bool MB_OpenPlayback() {
  if (PlaybackOpen.load()) return true;
  if (!OpenPrepared(PlaybackDevice, wave::Direction::Playback, PlaybackDeviceId.load())) {
    return false;
  }
  PlaybackBuffersUsed = 0;
  PlaybackOpen.store(true);
  return true;
}

namespace {
int32_t FirstPlayedBuffer() {
  for (int32_t i = 0; i < kDeviceBuffers; ++i) {
    if (PlaybackHeaders[i].done.load(std::memory_order_acquire)) return i;
  }
  return -1;
}
}  // namespace

void MB_WaitPlaybackBuffer() {
  while (PlaybackBuffersUsed >= kDeviceBuffers && FirstPlayedBuffer() < 0) {
    wave::Sleep(1);
    if (PlaybackDevice.handle == nullptr || !PlaybackOpen.load() ||
        !wave::Alive(PlaybackDevice.handle)) {
      return;
    }
  }
}

void MB_WritePlaybackBlock(const int16_t* samples) {
  int32_t index = -1;
  if (PlaybackBuffersUsed < kDeviceBuffers) {
    index = PlaybackBuffersUsed++;
  } else {
    index = FirstPlayedBuffer();
    if (index < 0) return;
  }
  if (!PlaybackOpen.load()) return;
  wave::Header& header = PlaybackHeaders[index];
  header.bufferLength = kBlockBytes;
  std::memcpy(header.data, samples, kBlockBytes);
  wave::Queue(PlaybackDevice.handle, &header);
}

bool MB_ClosePlayback() {
  if (!PlaybackOpen.load()) return true;
  PlaybackOpen.store(false);
  ReleaseBuffers(PlaybackDevice);
  return true;
}

bool MB_PlaybackUsable() { return PlaybackOpen.load() && wave::Alive(PlaybackDevice.handle); }

void MB_WaitPlayout() {
  wave::Sleep(1500 + (PlaybackOpen.load() ? wave::OutputLatencyMs(PlaybackDevice.handle) : 0));
}

}  // namespace mb
