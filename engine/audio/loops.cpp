#include "engine/audio/loops.h"

// Work still to come: these return at once.
namespace mb {

void MB_SV_RecordSourceVoice() {}
void MB_TV_Record() {}
void MB_SV_Play() {}
void MB_TV_Play() {}
void MB_FV_PlayFinalVoice() {}
void MB_FV_PlayRealTimeReplay() {}
bool MB_FV_PlayFile(const std::string&) { return false; }

}  // namespace mb
