// Translating a source voice of any length. One translation (mb_sub_011) takes at most
// MB_VOICE_USABLE samples, and each call starts its joining state afresh and normalises its own
// output, so a longer source is translated in pieces that overlap by kPieceOverlap samples.
// Each piece after the first is scaled to the level of the result over the overlap (left out:
// its first record, which fades in from silence), then crossfaded into it over one record in
// the middle of the overlap; a result whose peak ends above 32000 is scaled down to it, as the
// engine's own normalisation would. A source that fits one piece gives exactly the engine's
// result. Main thread; the engine calls are operations: never while another one runs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "mimicbox/mb_limits.h"

namespace mb::client {

inline constexpr int64_t kRecordSamples =
    MB_FRAME_SAMPLES;  // samples the calculation appends per record
inline constexpr int64_t kPieceSamples = MB_VOICE_USABLE / kRecordSamples * kRecordSamples;
inline constexpr int64_t kPieceOverlap = 8 * kRecordSamples;
inline constexpr int64_t kCrossfadeStart = 4 * kRecordSamples;  // within the overlap
inline constexpr int64_t kCrossfadeLength = kRecordSamples;

struct Piece {
  int64_t start = 0;
  int64_t length = 0;
};

// The pieces of a source of `samples` samples: one when it fits, otherwise consecutive pieces of
// kPieceSamples that overlap by kPieceOverlap, the last one shorter.
std::vector<Piece> PlanPieces(int64_t samples);

// Adds the translation of `piece` to `result`, which holds the translation of everything before
// it, from source position 0. `translated` starts at the piece's start.
void JoinPiece(std::vector<int16_t>& result, const Piece& piece,
               std::span<const int16_t> translated);

// After the last piece of more than one: scales the result down so its peak is at most 32000.
void LimitPeak(std::vector<int16_t>& result);

// Translates `source` with the engine's current database, quality and equaliser. `onPiece`
// is told each piece's index and the count before it starts. Nothing when the samples cannot be
// handed to the engine or taken back.
std::optional<std::vector<int16_t>> TranslateAnyLength(
    std::span<const int16_t> source, const std::function<void(int, int)>& onPiece);

}  // namespace mb::client
