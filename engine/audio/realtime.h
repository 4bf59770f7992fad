// The real-time imitation pipeline: capture, processing and playback threads joined by two
// locked single-block hand-offs, and the 30-minute replay store.
#pragma once

#include <string>

namespace mb {

void MB_RealTime_Start(bool wait);                // mb_sub_003
void MB_RealTime_Stop();                          // mb_sub_004
void MB_MixRing_AddWAV(const std::string& path);  // mb_sub_081

}  // namespace mb
