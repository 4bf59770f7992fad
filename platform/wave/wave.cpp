#include "platform/wave/wave.h"

// Work still to come: no devices yet.
namespace mb::wave {

int32_t DeviceCount(Direction) { return 0; }
std::string DeviceName(Direction, int32_t) { return {}; }

}  // namespace mb::wave
