/*
 * Wraps the wave layer's virtual microphone for the front ends. Create loads it through the wave
 * layer, then asks which playback device reaches it, and only when both succeed does it hand the
 * wave object to a new instance along with that device number. A wave failure other than kNoServer
 * is reported as kRefused.
 */
#include "client/virtual_microphone.h"

#include "platform/wave/virtual_microphone.h"
#include "platform/wave/wave.h"

namespace mb::client {

std::unique_ptr<VirtualMicrophone> VirtualMicrophone::Create(Failure& failure,
                                                             std::string& problem) {
  wave::VirtualMicrophone::Failure waveFailure = wave::VirtualMicrophone::Failure::kNone;
  std::unique_ptr<wave::VirtualMicrophone> microphone =
      wave::VirtualMicrophone::Create(waveFailure, problem);
  if (!microphone) {
    // A null result with any other wave failure maps to kRefused, including one where waveFailure
    // was left at kNone.
    failure = waveFailure == wave::VirtualMicrophone::Failure::kNoServer ? Failure::kNoServer
                                                                         : Failure::kRefused;
    return nullptr;
  }
  // Loaded on the server, but the devices in use (MIMICBOX_AUDIO) cannot reach it.
  const int32_t device = wave::VirtualMicrophone::VoiceDevice();
  // A negative number means no listed playback device reaches it. Returning here destroys the
  // local unique_ptr, so the wave microphone is not kept.
  if (device < 0) {
    failure = Failure::kNoServer;
    return nullptr;
  }
  failure = Failure::kNone;
  // The constructor is private, so std::make_unique cannot reach it; hence the explicit new.
  return std::unique_ptr<VirtualMicrophone>(new VirtualMicrophone(std::move(microphone), device));
}

// Only the sound server's back end names the device the default stands for.
bool VirtualMicrophone::Possible() {
  return !wave::DefaultDeviceName(wave::Direction::Playback).empty();
}

VirtualMicrophone::VirtualMicrophone(std::unique_ptr<wave::VirtualMicrophone> microphone,
                                     int32_t playbackDevice)
    : microphone_(std::move(microphone)), playbackDevice_(playbackDevice) {}

// Defaulted here, where wave::VirtualMicrophone is a complete type, because unique_ptr needs the
// full type to delete it.
VirtualMicrophone::~VirtualMicrophone() = default;

}  // namespace mb::client
