// Fixed capacities and block sizes of the engine. Every buffer is reserved once for the life
// of the process with these sizes; operations check their own limits and never grow a buffer.
#pragma once

#include <cstdint>

namespace mb {

constexpr int32_t kSampleRate = 44100;
constexpr int32_t kBlockSamples = 16384;          // device buffers, recording, playing, real time
constexpr int32_t kBlockBytes = kBlockSamples * 2;

// Voice sample buffers: capacity, and the part the engine's own operations fill
// (the rest is a margin).
constexpr int32_t kTVCapacity = 25'605'000;
constexpr int32_t kTVUsable = 25'600'000;
constexpr int32_t kSVCapacity = 5'125'000;
constexpr int32_t kSVUsable = 5'120'000;
constexpr int32_t kFVCapacity = 5'125'000;
constexpr int32_t kFVUsable = 5'120'000;
constexpr int32_t kFVFileCapacity = 5'120'000;

// Spectrum stores, in records.
constexpr int32_t kTVSpectraCapacity = 266'666;
constexpr int32_t kSVSpectraCapacity = 5'000;

// Real time: the 30-minute replay store, the mix-in ring and the block buffers
// (one block used, the rest a margin).
constexpr int32_t kRealTimeReplayCapacity = 79'385'000;
constexpr int32_t kMixRingCapacity = 1'323'000;
constexpr int32_t kRealTimeBlockCapacity = kBlockSamples + 5000;

// Every value the signal code stores back into a sample is clamped to this range.
constexpr double kSampleClampLow = -32750.0;
constexpr double kSampleClampHigh = 32750.0;

}  // namespace mb
