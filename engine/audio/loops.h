// Recording and playing loops over whole blocks of 16384 samples, through the device layer.
// Each export's operation opens its device, runs its loop and closes the device before
// returning; MB_SV_Record and MB_FV_Play run on a device that is already open (also one
// block at a time from the real-time threads). Stop flags are cleared when a loop starts and
// polled only from its second block on, so a stop asked for before it starts is lost.
#pragma once

#include <cstdint>
#include <string>

namespace mb {

// Records whole blocks from the open capture device into `destination` until the next block
// would not fit `capacity` or SVRecordStop is set; sends four "Volume: %d" messages and one
// "MB_SV_Record" report per block; silences the first 8192 samples since RecordedSampleTotal
// was last 0. Returns the samples recorded (whole blocks). On a device opened for frames the
// unit is a frame instead (a "Volume: %d" message every two).
int32_t MB_SV_Record(int16_t* destination, int32_t capacity);

// Queues the whole blocks among the first `count` samples on the open playback device, one
// "MB_FV_Play" report per block, until FVPlayStop is set. Returns the samples queued.
int32_t MB_FV_Play(const int16_t* samples, int32_t count);

void MB_SV_RecordSourceVoice();  // mb_sub_030
void MB_TV_Record();             // mb_sub_015
void MB_SV_Play();               // mb_sub_037
void MB_TV_Play();               // mb_sub_021
void MB_FV_PlayFinalVoice();     // mb_sub_013
void MB_FV_PlayRealTimeReplay(); // mb_sub_078
bool MB_FV_PlayFile(const std::string& path);  // mb_sub_057

}  // namespace mb
