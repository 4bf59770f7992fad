// Our wave-audio layer: the sound devices of the machine, numbered per direction.
// Device number 0 is the system's default device.
#pragma once

#include <cstdint>
#include <string>

namespace mb::wave {

enum class Direction { Capture, Playback };

// Number of devices of one direction.
int32_t DeviceCount(Direction direction);

// Name of device `device` (at most 31 characters); empty for an unknown number.
std::string DeviceName(Direction direction, int32_t device);

}  // namespace mb::wave
