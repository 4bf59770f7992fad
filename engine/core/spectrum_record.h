// SpectrumRecord: the band values of two 2048-sample frames and the position of the first.
// A plain structure stored byte for byte in the database files (little-endian, 2408 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "mimicbox/mb_limits.h"

namespace mb {

constexpr int32_t kFrameSamples = MB_FRAME_SAMPLES;
// A target record's second frame starts this far after its first, so the record spans
// kRecordSpan samples of the target voice (the length of the fragment cut at it).
constexpr int32_t kSecondFrameOffset = MB_RECORD_SECOND_FRAME_OFFSET;
constexpr int32_t kRecordSpan = kFrameSamples + kSecondFrameOffset;
constexpr int32_t kBandsPerFrame = 564;  // 512 single bins + 52 bands of 10 bins
constexpr int32_t kHalfStride = 600;     // the second half always starts at word 600

struct SpectrumRecord {
  uint16_t bands[2 * kHalfStride];  // words 564…599 and 1164…1199 are reserved
  uint16_t bandCount;               // band values used in each half; always 564
  uint16_t reserved;
  int32_t sampleOffset;  // first sample of the first frame in the analysed buffer
};

static_assert(sizeof(SpectrumRecord) == 2408, "stored byte for byte");
static_assert(offsetof(SpectrumRecord, sampleOffset) == 2404);

}  // namespace mb
