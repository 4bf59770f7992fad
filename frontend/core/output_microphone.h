// "Mimicbox Microphone (for other programs)": the Output list's last entry where the sound
// system can make a virtual microphone. A real-time run started on it plays into a microphone
// made for that run only; the controller drops it when the run ends, whatever ends it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace quill {

inline constexpr const char* kMicrophoneEntry = "Mimicbox Microphone (for other programs)";

// A microphone made for one run: there until this object goes.
class Microphone {
 public:
  virtual ~Microphone() = default;
  virtual int32_t PlaybackDevice() const = 0;  // the playback device number to play into
};

// How the window learns whether it can offer the entry and makes the microphone; the program
// binds it to the client layer (client/virtual_microphone.h), tests to a fake. The default
// offers nothing.
struct MicrophoneMaker {
  using Offered = std::function<bool()>;
  // Null on failure, with the reason (a sentence without a full stop) in `problem`.
  using Make = std::function<std::unique_ptr<Microphone>(std::string& problem)>;

  Offered offered = [] { return false; };
  Make make = [](std::string& problem) {
    problem = "no sound server can make it";
    return std::unique_ptr<Microphone>();
  };
};

// Where the start worker leaves the microphone it made and the window thread drops it. The
// lock orders the hand-off: the window thread destroys it only after the worker let go.
class MicrophoneSlot {
 public:
  void Hold(std::unique_ptr<Microphone> microphone) {
    std::lock_guard guard(lock_);
    microphone_ = std::move(microphone);
  }
  // Destroys the microphone held; false when there was none.
  bool Drop() {
    std::unique_ptr<Microphone> dropped;
    {
      std::lock_guard guard(lock_);
      dropped = std::move(microphone_);
    }
    return dropped != nullptr;
  }

 private:
  std::mutex lock_;
  std::unique_ptr<Microphone> microphone_;
};

}  // namespace quill
