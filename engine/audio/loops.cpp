#include "engine/audio/loops.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/audio/audio_state.h"
#include "engine/audio/devices.h"
#include "engine/core/engine_state.h"
#include "engine/files/voice_files.h"
#include "mimicbox/mb_reports.h"

namespace mb {

namespace {

constexpr int32_t kMeterSamples = 4096;   // samples per volume message
constexpr int32_t kMeterFullScale = 12288;  // peak that reads as level 100
constexpr int32_t kLeadInSamples = 8192;

// The running volume meter over `count` recorded samples: a "Volume: %d" message per 4096.
void MeterSamples(const int16_t* block, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t magnitude = std::abs(static_cast<int32_t>(block[i]));
    if (magnitude > VolumePeak) VolumePeak = magnitude;
    if (++VolumeSampleCounter >= kMeterSamples) {
      VolumeSampleCounter = 0;
      char text[32];
      std::snprintf(text, sizeof text, MB_MESSAGE_VOLUME_FORMAT, VolumePeak * 100 / kMeterFullScale);
      VolumePeak = 0;
      MB_ReportMessage(text);
    }
  }
}

// Whole buffers (blocks, or frames in the real-time frame mode) from the open capture device
// until the next would not fit or `stop` is set.
int32_t RecordBlocks(int16_t* destination, int32_t capacity, std::atomic<bool>& stop,
                     const char* tag, bool meter) {
  stop.store(false);
  const int32_t unit = CaptureDevice.samples;
  const int32_t limit = capacity - unit;
  int32_t recorded = 0;
  while (limit >= 0) {
    if (!CaptureOpen.load() || (recorded > 0 && stop.load())) break;
    const int32_t index = MB_WaitCaptureBuffer();
    if (index < 0 || !MB_TakeCaptureBuffer(index, destination + recorded)) break;
    MB_ReportProgress(recorded, limit, tag);
    if (meter) MeterSamples(destination + recorded, unit);
    recorded += unit;
    if (recorded > limit) break;
  }
  return recorded;
}

// Whole blocks onto the open playback device until the samples end or `stop` is set.
int32_t PlayBlocks(const int16_t* samples, int32_t count, std::atomic<bool>& stop, const char* tag) {
  stop.store(false);
  const int32_t limit = count - kBlockSamples;
  int32_t played = 0;
  while (limit >= 0) {
    if (!MB_PlaybackUsable() || (played > 0 && stop.load())) break;
    MB_WaitPlaybackBuffer();
    MB_WritePlaybackBlock(samples + played);
    MB_ReportProgress(played, limit, tag);
    played += kBlockSamples;
    if (played > limit) break;
  }
  return played;
}

// A whole play operation: open, play, let the queued blocks be heard, close.
void PlayOperation(const int16_t* samples, int32_t count, std::atomic<bool>& stop, const char* tag) {
  MB_OpenPlayback();
  PlayBlocks(samples, count, stop, tag);
  MB_WaitPlayout();
  MB_ClosePlayback();
}

}  // namespace

int32_t MB_SV_Record(int16_t* destination, int32_t capacity) {
  const int32_t recorded = RecordBlocks(destination, capacity, SVRecordStop, MB_TAG_SV_RECORD, true);
  // Lead-in silence, after the meter has seen those samples: recording positions total …
  // 8191 are this call's first samples (a real-time frame is recorded one call at a time).
  const int32_t total = RecordedSampleTotal;
  if (total < kLeadInSamples) {
    std::fill_n(destination, std::max(0, std::min(kLeadInSamples - total, capacity)), int16_t{0});
  }
  // Saturated: past the lead-in nothing needs the exact count, and a day of real time would
  // carry it past the int32 range.
  RecordedSampleTotal = total > INT32_MAX - recorded ? INT32_MAX : total + recorded;
  return recorded;
}

int32_t MB_FV_Play(const int16_t* samples, int32_t count) {
  return PlayBlocks(samples, count, FVPlayStop, MB_TAG_FV_PLAY);
}

void MB_SV_RecordSourceVoice() {
  RecordedSampleTotal = 0;
  std::fill_n(SVSamples, kSVUsable, int16_t{0});
  MB_OpenCapture();
  SVSampleCount = MB_SV_Record(SVSamples, kSVUsable);
  MB_CloseCapture();
}

void MB_TV_Record() {
  std::fill_n(TVSamples, kTVUsable, int16_t{0});
  MB_OpenCapture();
  TVSampleCount = RecordBlocks(TVSamples, kTVUsable, TVRecordStop, MB_TAG_TV_RECORD, false);
  MB_CloseCapture();
}

void MB_SV_Play() { PlayOperation(SVSamples, SVSampleCount, SVPlayStop, MB_TAG_SV_PLAY); }
void MB_TV_Play() { PlayOperation(TVSamples, TVSampleCount, TVPlayStop, MB_TAG_TV_PLAY); }
void MB_FV_PlayFinalVoice() { PlayOperation(FVSamples, FVSampleCount, FVPlayStop, MB_TAG_FV_PLAY); }

void MB_FV_PlayRealTimeReplay() {
  PlayOperation(RealTimeReplay, RealTimeReplayLength.load(), FVPlayStop, MB_TAG_FV_PLAY);
}

bool MB_FV_PlayFile(const std::string& path) {
  int32_t count = 0;
  if (!MB_FV_ReadMBFVFile(FVFileSamples, count, kFVFileCapacity, path)) return false;
  PlayOperation(FVFileSamples, count, FVPlayStop, MB_TAG_FV_PLAY);
  return true;
}

}  // namespace mb
