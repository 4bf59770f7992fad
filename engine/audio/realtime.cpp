#include "engine/audio/realtime.h"

// Work still to come: these return at once.
namespace mb {

void MB_RealTime_Start(bool) {}
void MB_RealTime_Stop() {}
void MB_MixRing_AddWAV(const std::string&) {}

}  // namespace mb
