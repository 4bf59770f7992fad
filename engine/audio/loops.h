// Recording and playing loops over whole blocks of 16384 samples, through the device layer.
// Each operation opens its device, runs its loop and closes the device before returning.
#pragma once

#include <string>

namespace mb {

void MB_SV_RecordSourceVoice();  // mb_sub_030
void MB_TV_Record();             // mb_sub_015
void MB_SV_Play();               // mb_sub_037
void MB_TV_Play();               // mb_sub_021
void MB_FV_PlayFinalVoice();     // mb_sub_013
void MB_FV_PlayRealTimeReplay(); // mb_sub_078
bool MB_FV_PlayFile(const std::string& path);  // mb_sub_057

}  // namespace mb
