// Translations longer than one engine run: the piece plan and the join on their own, then the
// real program on a 200 s input, and the engine's own result, bit for bit, for what fits one run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "client/audio_file.h"
#include "client/long_translation.h"
#include "client/voice_transfer.h"
#include "mimicbox/mb_engine.h"
#include "tests/cli/cli_fixture.h"

namespace mb {
namespace {

using client::kCrossfadeLength;
using client::kCrossfadeStart;
using client::kPieceOverlap;
using client::kPieceSamples;
using test::ToolRun;

TEST(PieceMath, PiecesCoverTheSourceAndOverlapByTheirOverlap) {
  for (const int64_t samples : {int64_t{2048}, kPieceSamples, kPieceSamples + 1, int64_t{200} * 44100,
                                3 * kPieceSamples - 2 * kPieceOverlap, 3 * kPieceSamples}) {
    SCOPED_TRACE(samples);
    const std::vector<client::Piece> pieces = client::PlanPieces(samples);
    EXPECT_EQ(pieces.size() == 1, samples <= kPieceSamples);
    EXPECT_EQ(pieces.front().start, 0);
    EXPECT_EQ(pieces.back().start + pieces.back().length, samples);
    for (size_t k = 0; k < pieces.size(); ++k) {
      EXPECT_LE(pieces[k].length, kPieceSamples);
      EXPECT_EQ(pieces[k].start % 2048, 0) << "records line up across pieces";
      if (k > 0) {
        EXPECT_EQ(pieces[k - 1].start + pieces[k - 1].length - pieces[k].start, kPieceOverlap);
      }
    }
  }
}

// Two translations of the same sine at different levels (as two separately normalised pieces
// would be): the join keeps the first piece's level and leaves no step at the seam.
TEST(PieceMath, TheJoinMatchesLevelsAndCrossfades) {
  const client::Piece first{0, 40000}, second{40000 - kPieceOverlap, 30000};
  auto sine = [](int64_t from, int64_t n, double amplitude) {
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(amplitude * std::sin(0.05 * static_cast<double>(from + i)));
    return s;
  };
  std::vector<int16_t> result;
  client::JoinPiece(result, first, sine(0, first.length, 20000));
  std::vector<int16_t> louder = sine(second.start, second.length, 30000);
  std::fill_n(louder.begin(), 512, int16_t{0});  // a piece fades in from silence
  client::JoinPiece(result, second, louder);
  ASSERT_EQ(result.size(), static_cast<size_t>(second.start + second.length));
  const std::vector<int16_t> expected = sine(0, static_cast<int64_t>(result.size()), 20000);
  for (size_t i = 0; i < result.size(); ++i) ASSERT_NEAR(result[i], expected[i], 2) << i;
}

class LongTranslation : public test::CliTest {};

TEST_F(LongTranslation, TwoHundredSecondsGiveTwoHundredSecondsWithoutAnAudibleSeam) {
  const std::string in = Speech("long.wav", "200");
  const ToolRun run = Tool("translate " + in + " " + File("long-out.wav") + " -q 10 -d " + Db());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<int16_t> out = Wav(File("long-out.wav"));
  EXPECT_EQ(out.size(), static_cast<size_t>(200 * 44100 / 2048 * 2048));
  // The seam: where the second piece's crossfade begins.
  const auto pieces = client::PlanPieces(200 * 44100);
  ASSERT_EQ(pieces.size(), 2u);
  const int64_t seam = pieces[1].start + kCrossfadeStart;
  auto jump = [&](int64_t from, int64_t to) {
    int worst = 0;
    for (int64_t i = from; i + 1 < to; ++i) worst = std::max(worst, std::abs(out[i + 1] - out[i]));
    return worst;
  };
  auto rms = [&](int64_t from, int64_t n) {
    double sum = 0;
    for (int64_t i = from; i < from + n; ++i) sum += static_cast<double>(out[i]) * out[i];
    return std::sqrt(sum / static_cast<double>(n));
  };
  EXPECT_LE(jump(seam - 2048, seam + kCrossfadeLength + 2048), jump(0, seam - 44100)) << "a click at the seam";
  const int64_t half = 22050;
  const double across = rms(seam + kCrossfadeLength, half) / rms(seam - half, half);
  // Elsewhere neighbouring half seconds differ by this much; the seam may not differ more.
  double widest = 1;
  for (int64_t at = 2 * half; at + half < seam - half; at += half) {
    const double ratio = rms(at, half) / rms(at - half, half);
    widest = std::max({widest, ratio, 1 / ratio});
  }
  EXPECT_LE(std::max(across, 1 / across), widest) << "a level step at the seam";
}

// Up to one engine run the tool gives exactly what mb_sub_011 gives, also at the longest. At
// quality 1 (every record examined), where the engine's result does not vary from run to run.
TEST_F(LongTranslation, WhatFitsOneRunIsTheEnginesResultBitForBit) {
  mb_sub_001(nullptr, nullptr);
  mb_sub_050();
  const std::u16string db = test::U16(Db());
  ASSERT_TRUE(mb_sub_002(db.c_str(), nullptr));
  for (const std::string& length : {std::string("3"), std::to_string(kPieceSamples) + "s"}) {
    SCOPED_TRACE(length);
    const std::string in = Speech("one-run.wav", length);
    const ToolRun run = Tool("translate " + in + " " + File("one-run-out.wav") + " -q 1 -d " + Db());
    ASSERT_EQ(run.status, 0) << run.err;
    client::AudioInput input;
    std::string error;
    ASSERT_EQ(client::ReadAudioFile(in, kPieceSamples, input, error), client::AudioReadStatus::kOk) << error;
    ASSERT_TRUE(client::HandSourceVoiceToEngine(input.samples));
    const double ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    mb_sub_010(1);
    mb_sub_076(ones);
    mb_sub_011();
    const auto expected = client::TakeFinalVoiceFromEngine();
    ASSERT_TRUE(expected);
    EXPECT_EQ(Wav(File("one-run-out.wav")), *expected);
  }
}

}  // namespace
}  // namespace mb
