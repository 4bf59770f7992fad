// The equaliser of the imitation calculation: eight gains that weight the source record's
// bands before matching (no audio is filtered). Gains outside 0.01 … 9.99 are replaced by 1.0.
#pragma once

#include <cstdint>

#include "engine/core/spectrum_record.h"
#include "mimicbox/mb_limits.h"

namespace mb {

// Repairs out-of-range gains in EQGains itself and copies one consistent set of eight.
void MB_FV_TakeGains(double (&gains)[MB_EQ_BANDS]);

// The record's band values times gain ⌊7k / 512⌋ (k < 512) or the eighth gain (k >= 512),
// capped at 65407 and truncated, into out[0 … 1199]; words past the record's bands are 0.
void MB_FV_WeightRecord(const SpectrumRecord& record, const double (&gains)[MB_EQ_BANDS], uint16_t* out);

}  // namespace mb
