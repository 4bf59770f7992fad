/*
 * Each captured frame is levelled, analysed, spliced against a sliding source of recent levelled
 * frames, then levelled again. Two peak windows share one write position; MB_ResetFrameTranslation
 * clears everything for a run, and each MB_TranslateFrame advances that position by one frame.
 */
#include "engine/audio/frame_translation.h"

#include <algorithm>

#include "engine/analysis/level.h"
#include "engine/analysis/source_analysis.h"
#include "engine/audio/audio_state.h"
#include "engine/core/engine_state.h"
#include "engine/synthesis/calculate.h"
#include "engine/synthesis/fragment.h"

namespace mb {

namespace {

// Stores `frame` over the oldest frame of a follower's window and returns the window's peak.
int32_t FollowPeak(int16_t* window, const int16_t* frame) {
  // Both followers write at the same position, which moves only after the output's follower has
  // used it.
  std::copy_n(frame, kFrameSamples, window + FrameTranslation.position);
  return MB_PeakOf(window, kLevelWindowSamples);
}

}  // namespace

void MB_ResetFrameTranslation() {
  std::fill_n(FrameTranslation.input, kLevelWindowSamples, int16_t{0});
  std::fill_n(FrameTranslation.output, kLevelWindowSamples, int16_t{0});
  std::fill_n(FrameTranslation.source, kFrameSourceSamples, int16_t{0});
  FrameTranslation.position = 0;
}

void MB_TranslateFrame(const int16_t* captured, int16_t* output) {
  int16_t* source = FrameTranslation.source;
  int16_t* frame = source + kFrameSourceSamples - kFrameSamples;
  // Drops the oldest frame so the newest always sits at the source's end.
  std::copy(source + kFrameSamples, source + kFrameSourceSamples, source);
  std::copy_n(captured, kFrameSamples, frame);
  MB_ScaleToPeak(frame, kFrameSamples, FollowPeak(FrameTranslation.input, captured),
                 kSVMinimumPeak);

  int32_t records = 0;
  MB_SV_GetSpectra(frame, kFrameSamples, SVSpectra, records);
  // Offsets found within the frame are moved to where the frame sits in the source.
  for (int32_t r = 0; r < records; ++r) SVSpectra[r].sampleOffset += kFrameSourceSamples - kFrameSamples;
  int32_t written = 0;
  MB_FV_MatchAndSplice(source, kFrameSourceSamples, SVSpectra, records, output, written);
  // Clamped so that an odd `written` zeroes nothing out of range.
  std::fill(output + std::clamp(written, 0, kFrameSamples), output + kFrameSamples, int16_t{0});

  MB_FV_ScaleOutput(output, kFrameSamples, FollowPeak(FrameTranslation.output, output));
  FrameTranslation.position = (FrameTranslation.position + kFrameSamples) % kLevelWindowSamples;
}

}  // namespace mb
