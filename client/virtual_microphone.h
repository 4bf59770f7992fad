// "Mimicbox Microphone" for other programs: the front ends' side of the wave layer's virtual
// microphone. A real-time run plays into it as into its playback device; it is there from
// Create until the object goes, whatever ends the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace mb::wave {
class VirtualMicrophone;
}

namespace mb::client {

class VirtualMicrophone {
 public:
  enum class Failure {
    kNone,
    kNoServer,  // no PulseAudio or PipeWire server answers, or the devices in use are not its
    kRefused,   // the server would not load it (`problem` names the reason)
  };

  // Loads the microphone, after removing what a killed run left. On failure returns null and
  // says why in `failure` and `problem`, leaving nothing loaded.
  static std::unique_ptr<VirtualMicrophone> Create(Failure& failure, std::string& problem);
  // Whether Create can work: the devices in use are a sound server's and it answered when the
  // lists were last read (it names its default output). Cheap enough to ask at every reading.
  static bool Possible();
  ~VirtualMicrophone();  // unloads it

  // The playback device number to play into, as mimicbox devices lists them.
  int32_t PlaybackDevice() const { return playbackDevice_; }

 private:
  VirtualMicrophone(std::unique_ptr<wave::VirtualMicrophone> microphone, int32_t playbackDevice);

  std::unique_ptr<wave::VirtualMicrophone> microphone_;
  int32_t playbackDevice_;
};

}  // namespace mb::client
