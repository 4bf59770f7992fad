/*
 * Adapts the client layer's virtual microphone to the front end's Microphone interface and reports
 * why one could not be made. SystemMicrophones pairs the client's Possible check with
 * MakeMicrophone. MakeMicrophone either wraps a newly created microphone or leaves a short reason
 * in problem and returns null.
 */
#include "frontend/qt/system_microphone.h"

#include "client/virtual_microphone.h"

namespace quill {

namespace {

class SystemMicrophone final : public Microphone {
 public:
  explicit SystemMicrophone(std::unique_ptr<mb::client::VirtualMicrophone> microphone)
      : microphone_(std::move(microphone)) {}
  int32_t PlaybackDevice() const override { return microphone_->PlaybackDevice(); }

 private:
  std::unique_ptr<mb::client::VirtualMicrophone> microphone_;
};

std::unique_ptr<Microphone> MakeMicrophone(std::string& problem) {
  using Failure = mb::client::VirtualMicrophone::Failure;
  Failure failure = Failure::kNone;
  std::string reason;
  std::unique_ptr<mb::client::VirtualMicrophone> microphone =
      mb::client::VirtualMicrophone::Create(failure, reason);
  if (microphone) return std::make_unique<SystemMicrophone>(std::move(microphone));
  // A missing server gets a fixed phrase; any other failure appends the client's reason in
  // brackets when one was given.
  if (failure == Failure::kNoServer) {
    problem = "it needs a PulseAudio or PipeWire server";
  } else {
    problem = "the sound server refused it" + (reason.empty() ? "" : " (" + reason + ")");
  }
  return nullptr;
}

}  // namespace

MicrophoneMaker SystemMicrophones() {
  return {mb::client::VirtualMicrophone::Possible, MakeMicrophone};
}

}  // namespace quill
