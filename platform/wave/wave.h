// Our wave-audio layer: the sound devices of the machine, numbered per direction, and
// capture and playback through buffer headers with a done flag.
//
// Device number 0 is the system's default device. The format is fixed: 44100 Hz, mono,
// signed 16-bit. The caller finds filled capture buffers and played playback buffers by each
// header's done flag, and blocks in WaitForDone until the back end's thread completes one.
//
// Back ends, chosen at the first call: the sound server's own devices (PulseAudio, or PipeWire
// through pipewire-pulse) when a server answers; otherwise PortAudio (plain ALSA, JACK); or
// the one MIMICBOX_AUDIO names ("pulse", "portaudio", "virtual:…"); or the virtual back end a
// test selects (virtual_backend.h).
//
// Threads: one thread uses an open device at a time; the back end's own thread (PortAudio's
// callback thread, libpulse's main-loop thread, or a virtual device's clock) fills and drains
// the queued buffers, under the device queue's short lock, never waiting for the caller. It
// sets `done` with release order after it has finished with a buffer, so a caller that sees
// `done` (acquire) may read or reuse the buffer. Close returns once that thread no longer
// touches the device's buffers. The lists and Open may be used from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The wave library exports what this header declares; its other symbols stay hidden.
#pragma GCC visibility push(default)

namespace mb::wave {

enum class Direction { Capture, Playback };

constexpr int32_t kSampleRate = 44100;

// Number of devices of one direction.
int32_t DeviceCount(Direction direction);

// Name of device `device`: its full name cut to at most 31 bytes on a whole UTF-8 character;
// empty for an unknown number. Two devices whose names share their first 31 bytes are both
// listed under the same name (the window's saved choice then finds the last of them).
std::string DeviceName(Direction direction, int32_t device);

// Reads the sound server's lists again (from a new connection if the server went away). A
// device keeps its number: one that went away stays listed and no longer opens, a new one is
// appended. PortAudio's lists are read once, at the first call.
void RefreshDevices();

// The name (cut as DeviceName's) of the device that device 0 stands for now, as of the last
// reading of the lists; empty where the back end cannot tell (PortAudio, the virtual devices).
std::string DefaultDeviceName(Direction direction);

// A number that rises whenever the sound server's devices came or went, its default moved, or
// the server went away or answered again: a program that follows it calls RefreshDevices when
// it has risen. The first call starts following (platform/wave/device_events.h). Never rises
// where the lists never change.
uint64_t DeviceListGeneration();

// Result codes of the device operations; kOk is 0, anything else an error.
enum Result : int32_t {
  kOk = 0,
  kBadDevice,      // no device with that number
  kInvalidHandle,  // null or closed device
  kUnprepared,     // the header was not prepared (or has no memory)
  kStillQueued,    // the header is queued on the device
  kDeviceFailed,   // the device or the sound server refused or vanished
};

// Text for a result code (never empty).
std::string ErrorText(int32_t result);

// One buffer. The caller owns the memory and sets `data` and `bufferLength` (bytes, even)
// before Prepare; the layer owns `prepared`, `queued` and `bytesRecorded` and sets `done`.
struct Header {
  int16_t* data = nullptr;
  int32_t bufferLength = 0;
  int32_t bytesRecorded = 0;  // capture: bytes filled when done
  bool prepared = false;
  bool queued = false;
  std::atomic<bool> done{false};
};

struct Device;  // an open device

// How much the device is asked to buffer beyond the caller's buffers: Ample for recording and
// playing (safe on a busy machine, and a start cushion after silence), Small for real time
// (a few milliseconds, no start cushion: the caller keeps the delay itself, see PlayFrom).
enum class Buffering { Ample, Small };

// Whether an open device is the one CurrentClock reads for its direction: Clock for the
// device a pipeline keeps its pace and measures its delay by; Extra for a further playback
// device that plays the same sound (a monitor), which leaves the clock to the first.
enum class Role { Clock, Extra };

// Opens device `device` of `direction`. Playback plays silence until buffers are queued;
// capture fills nothing until Start.
Result Open(Direction direction, int32_t device, Device** handle,
            Buffering buffering = Buffering::Ample, Role role = Role::Clock);
Result Prepare(Device* handle, Header* header);
Result Unprepare(Device* handle, Header* header);
// Capture: queue for filling (filled in queue order). Playback: queue for playing (played in
// queue order). Clears `done`.
Result Queue(Device* handle, Header* header);
Result Start(Device* handle);  // capture: begin filling
Result Stop(Device* handle);   // capture: stop filling; a partly filled buffer is returned
Result Reset(Device* handle);  // stop and return every queued buffer at once (done set)
Result Close(Device* handle);  // also resets; the handle is invalid afterwards

// Playback: the next sound queued after silence (the first, or the next after the queue ran
// dry) is heard from `steadySeconds` on std::chrono::steady_clock on, silence before it; a time
// already past starts it as soon as the device can. Used once, by the next such start; without
// it a start is held back by the back end's own cushion (none through PortAudio). The virtual
// devices cannot place sound in time and start it as they would anyway.
void PlayFrom(Device* handle, double steadySeconds);

// Blocks until one of `count` headers queued on the device is done (true), `timeoutMs` has
// passed, or the handle is not usable (false). The back end's thread wakes it as it completes
// a buffer; a device that vanishes completes nothing, so callers wait in bounded steps and look
// at Alive between them.
bool WaitForDone(Device* handle, Header* const* headers, int32_t count, int32_t timeoutMs);

// False once the device has vanished (unplugged, server gone); its buffers then never complete.
bool Alive(const Device* handle);

// How long sound written to a playback device takes to be heard, in milliseconds.
int32_t OutputLatencyMs(const Device* handle);

// Where sound stands on a device's clock, for measuring delays such as a real-time run's
// capture to sound. Capture: `frames` samples delivered into buffers since the device opened,
// the last of which entered the device at `seconds`. Playback: `frames` samples played from
// buffers since it opened, the last of which leaves the device at `seconds`. `seconds` is on
// std::chrono::steady_clock (a virtual device keeps its own pace). `gaps` (playback) counts
// the times the buffers ran dry after sound had begun. `valid` is false while no device of
// that direction is open, before it has moved sound, or when the back end cannot tell.
struct DeviceClock {
  int64_t frames = 0;
  double seconds = 0;
  int64_t gaps = 0;
  bool valid = false;
};

// Seconds from capture to sound for a pipeline that plays, in order, the captured samples it
// does not leave out (`unplayed` of them so far): capture sample n is heard as playback sample
// n - unplayed. With the capture clock at (Cf samples, the last entering at Ct) and the
// playback clock at (Pf, the last leaving at Pt), sample Pf - 1 entered (Cf - Pf - unplayed) /
// 44100 s before Ct: (Pt - Ct) + (Cf - Pf - unplayed) / 44100. False while either clock is
// not valid.
bool CaptureToSoundSeconds(const DeviceClock& capture, const DeviceClock& playback,
                           int64_t unplayed, double& seconds);

// The clock of the device of `direction` opened with Role::Clock that is open now (at most one
// per direction in a process, whoever opened it). Safe on any thread.
DeviceClock CurrentClock(Direction direction);

// Waits `ms` milliseconds of the back end's clock (a fast virtual clock waits less).
void Sleep(int32_t ms);

// Empty, or why the MIMICBOX_AUDIO setting could not be used (the layer then has no devices).
std::string SetupError();

}  // namespace mb::wave

#pragma GCC visibility pop
