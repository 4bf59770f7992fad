// Fixed capacities and block sizes of the engine. Every buffer is reserved once for the life
// of the process with these sizes; operations check their own limits and never grow a buffer.
#pragma once

#include <cstdint>

#include "mimicbox/mb_limits.h"

namespace mb {

constexpr int32_t kSampleRate = MB_SAMPLE_RATE;
// The unit of device buffers, recording, playing and real time.
constexpr int32_t kBlockSamples = MB_BLOCK_SAMPLES;
constexpr int32_t kBlockBytes = kBlockSamples * 2;

// Voice sample buffers: capacity, and the part the engine's own operations fill; the rest
// is a margin.
constexpr int32_t kBufferMargin = 5000;
constexpr int32_t kTVCapacity = MB_TV_CAPACITY;
constexpr int32_t kTVUsable = MB_TV_USABLE;
constexpr int32_t kTVReadLimit = MB_TV_READ_LIMIT;  // what mb_sub_093 reads
constexpr int32_t kSVCapacity = MB_VOICE_CAPACITY;
constexpr int32_t kSVUsable = MB_VOICE_USABLE;
constexpr int32_t kFVCapacity = MB_VOICE_CAPACITY;
constexpr int32_t kFVUsable = MB_VOICE_USABLE;
static_assert(kTVCapacity == kTVUsable + kBufferMargin && kSVCapacity == kSVUsable + kBufferMargin);
constexpr int32_t kFVFileCapacity = MB_FV_FILE_CAPACITY;

// Spectrum stores, in records.
constexpr int32_t kTVSpectraCapacity = MB_TV_SPECTRA_CAPACITY;
constexpr int32_t kSVSpectraCapacity = 5'000;

// Real time: the 30-minute replay store, the mix-in ring and the block buffers
// (one block used, the rest a margin).
constexpr int32_t kRealTimeReplayCapacity = MB_REAL_TIME_REPLAY_CAPACITY;
constexpr int32_t kMixRingCapacity = MB_MIX_RING_CAPACITY;
constexpr int32_t kRealTimeBlockCapacity = kBlockSamples + kBufferMargin;

// PreviousTail: the tail of one fragment of the final voice that the next crossfades from.
constexpr int32_t kCrossfadeSamples = 512;

// The levelling, the low-pass filter and the imitation calculation clamp every value to this
// range before truncating it to a sample; the high-pass filter and the mix-in ring saturate to
// the 16-bit range instead.
constexpr double kSampleClampLow = -MB_SAMPLE_CLAMP;
constexpr double kSampleClampHigh = MB_SAMPLE_CLAMP;

}  // namespace mb
