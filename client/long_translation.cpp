/*
 * Plans overlapping pieces, hands each to the engine in turn and stitches the translations
 * together. Each later piece is matched in level to what is already joined, crossfaded in over one
 * record, and the joined whole is finally scaled so its peak does not pass kPeak. A single piece
 * returns the engine's output untouched: no joining and no peak limiting.
 */
#include "client/long_translation.h"

#include <algorithm>
#include <cmath>

#include "client/voice_transfer.h"
#include "mimicbox/mb_engine.h"

namespace mb::client {

namespace {

constexpr double kPeak = MB_NORMALISED_PEAK;
constexpr double kClamp = MB_SAMPLE_CLAMP;
// A level step larger than this between two pieces is no level difference but silence.
constexpr double kLargestGain = 4.0;

// Clamps before rounding, so a product beyond ±kClamp is held at the limit rather than wrapping in
// the 16-bit cast.
int16_t Scaled(double value) {
  return static_cast<int16_t>(std::lrint(std::clamp(value, -kClamp, kClamp)));
}

// Squares are summed in double, so 16-bit samples cannot overflow; an empty span gives 0, which
// JoinPiece reads as no level to match.
double Rms(std::span<const int16_t> samples) {
  double sum = 0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace

std::vector<Piece> PlanPieces(int64_t samples) {
  std::vector<Piece> pieces;
  // Each piece starts kPieceSamples - kPieceOverlap after the previous one, so neighbours share
  // kPieceOverlap samples; an empty source still gets one piece of length 0.
  for (int64_t start = 0;; start += kPieceSamples - kPieceOverlap) {
    const int64_t length = std::min(kPieceSamples, samples - start);
    pieces.push_back({start, length});
    if (start + length >= samples) break;
  }
  return pieces;
}

void JoinPiece(std::vector<int16_t>& result, const Piece& piece,
               std::span<const int16_t> translated) {
  const int64_t have = static_cast<int64_t>(result.size());
  const int64_t joinEnd = piece.start + kCrossfadeStart + kCrossfadeLength;
  // The previous result must reach past the end of the crossfade window; otherwise there is
  // nothing to fade from.
  if (have < joinEnd || piece.start == 0) {
    // Nothing to join with (the first piece, or a previous one cut short): the piece goes on
    // after what is there.
    const int64_t from =
        std::clamp<int64_t>(have - piece.start, 0, static_cast<int64_t>(translated.size()));
    result.insert(result.end(), translated.begin() + from, translated.end());
    return;
  }
  const int64_t overlap =
      std::min<int64_t>(have - piece.start, static_cast<int64_t>(translated.size()));
  // Both levels leave out the overlap's first record, where the new piece still fades in from
  // silence.
  const double before = Rms(std::span<const int16_t>(result).subspan(piece.start + kRecordSamples,
                                                                     overlap - kRecordSamples));
  const double after = Rms(translated.subspan(kRecordSamples, overlap - kRecordSamples));
  // Example: before 2000 and after 500 give 4; before 4000 and after 500 give 8, clamped to 4. A
  // silent piece keeps gain 1.
  const double gain = after > 0 ? std::clamp(before / after, 1 / kLargestGain, kLargestGain) : 1.0;
  const int64_t fadeAt = piece.start + kCrossfadeStart;
  // Copied first, because the resize below discards these samples; only the new piece is scaled by
  // the gain, and this old tail is not.
  const std::vector<int16_t> fadingOut(result.begin() + fadeAt,
                                       result.begin() + fadeAt + kCrossfadeLength);
  result.resize(fadeAt);
  for (int64_t i = kCrossfadeStart; i < static_cast<int64_t>(translated.size()); ++i) {
    double value = translated[i] * gain;
    if (const int64_t f = i - kCrossfadeStart; f < kCrossfadeLength) {
      // The weight runs from 0.5/L to (L - 0.5)/L and never reaches 0 or 1; with L = 4 it is
      // 0.125, 0.375, 0.625, 0.875.
      const double w = (static_cast<double>(f) + 0.5) / kCrossfadeLength;
      value = value * w + fadingOut[f] * (1 - w);
    }
    result.push_back(Scaled(value));
  }
}

void LimitPeak(std::vector<int16_t>& result) {
  int peak = 0;
  for (int16_t s : result) peak = std::max(peak, std::abs(static_cast<int>(s)));
  if (peak <= kPeak) return;
  // A peak of twice kPeak gives a gain of 0.5 for every sample.
  const double gain = kPeak / peak;
  for (int16_t& s : result) s = Scaled(s * gain);
}

std::optional<std::vector<int16_t>> TranslateAnyLength(
    std::span<const int16_t> source, const std::function<void(int, int)>& onPiece) {
  const std::vector<Piece> pieces = PlanPieces(static_cast<int64_t>(source.size()));
  std::vector<int16_t> result;
  for (size_t k = 0; k < pieces.size(); ++k) {
    // Told before the piece's engine calls, so a progress display shows the piece being worked on.
    onPiece(static_cast<int>(k), static_cast<int>(pieces.size()));
    if (!HandSourceVoiceToEngine(source.subspan(pieces[k].start, pieces[k].length)))
      return std::nullopt;
    // Translates the samples just handed over; the result is taken back in the next step.
    mb_sub_011();
    auto translated = TakeFinalVoiceFromEngine();
    if (!translated) return std::nullopt;
    // A source that fits one piece skips JoinPiece and LimitPeak entirely.
    if (pieces.size() == 1) return translated;
    JoinPiece(result, pieces[k], *translated);
  }
  LimitPeak(result);
  return result;
}

}  // namespace mb::client
