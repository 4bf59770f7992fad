// A capture device other programs see as "Mimicbox Microphone": a null sink "Mimicbox Voice"
// (mimicbox_voice) that the real-time run plays into as an ordinary playback device, and a
// source (mimicbox_microphone) remapped from that sink's monitor. Both are modules loaded into
// the sound server (PulseAudio, or PipeWire through pipewire-pulse) for as long as the object
// lives; neither becomes the server's default sink or source.
//
// The server keeps a module after its loader dies, so a run ended by SIGKILL leaves them
// behind: Create unloads any such leftovers (by their names) before it loads its own, so there
// is never a second "Mimicbox Microphone". Creating one while another run holds it takes it
// from that run (whose playback device then goes away).
//
// Threads: one thread creates, uses and destroys an object; it owns its own connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/wave/pulse_connection.h"

namespace mb::wave {

constexpr const char* kVoiceSinkName = "mimicbox_voice";
constexpr const char* kVoiceSinkDescription = "Mimicbox Voice";
constexpr const char* kMicrophoneSourceName = "mimicbox_microphone";
constexpr const char* kMicrophoneDescription = "Mimicbox Microphone";

// Exported from the wave library: the tool and the window hold one for a run.
#pragma GCC visibility push(default)
class VirtualMicrophone {
 public:
  enum class Failure {
    kNone,
    kNoServer,  // no PulseAudio or PipeWire server answers
    kRefused,   // the server would not load a module (the reason names it)
  };

  // Removes leftovers of earlier runs, then loads the sink and the source. On failure returns
  // null, sets `failure` and `reason`, and leaves nothing loaded.
  static std::unique_ptr<VirtualMicrophone> Create(Failure& failure, std::string& reason);

  ~VirtualMicrophone();  // Remove()
  VirtualMicrophone(const VirtualMicrophone&) = delete;
  VirtualMicrophone& operator=(const VirtualMicrophone&) = delete;

  // Unloads both modules (at once; the wave layer's device list keeps the voice sink, which
  // no longer opens). Later calls do nothing. False when the server did not confirm it.
  bool Remove();

  // The wave layer's playback device number of the voice sink, after reading the lists again;
  // -1 when the devices in use are not the sound server's (MIMICBOX_AUDIO=portaudio, virtual).
  static int32_t VoiceDevice();

 private:
  VirtualMicrophone() = default;

  PulseConnection connection_;
  uint32_t sinkModule_ = 0;
  uint32_t sourceModule_ = 0;
  bool loaded_ = false;
};
#pragma GCC visibility pop

}  // namespace mb::wave
