// A stored database is outside data: its records' offsets and band counts come from the
// files. Whatever they hold, a load followed by translations (also with a band shift) stays
// within the engine's buffers — the sanitizer builds watch every access — and yields at most
// one fragment per source record.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/reliability/reliability_support.h"
#include "tests/support/test_support.h"

namespace mb {
namespace {

TEST(HostileDatabase, LoadedRecordsOfAnyContentTranslateWithinTheBuffers) {
  mb_sub_001(nullptr, nullptr);
  const int32_t offsets[] = {INT32_MAX, INT32_MIN, -5000, -1, 0, 12000 - 10, 12000, INT32_MAX - 3000, 4096};
  const uint16_t bandCounts[] = {0, 1, 2, 563, 564, 599, 600, 601, 65535};
  constexpr int32_t kRecords = 4 * 81;
  TVSampleCount = 12000;
  const std::vector<int16_t> voice = test::SpeechLikeSamples(TVSampleCount, 1);
  std::copy(voice.begin(), voice.end(), TVSamples);
  TVSpectraCount = kRecords;
  for (int32_t r = 0; r < kRecords; ++r) {
    SpectrumRecord& record = TVSpectra[r];
    std::fill(std::begin(record.bands), std::end(record.bands), static_cast<uint16_t>(r % 3 == 0 ? 65535 : r * 131));
    record.sampleOffset = offsets[r % std::size(offsets)];
    record.bandCount = bandCounts[(r / std::size(offsets)) % std::size(bandCounts)];
    record.reserved = 0xFFFF;
  }
  test::TempDir dir;
  const std::u16string base = test::U16(dir.File("hostile.mbtv"));
  ASSERT_TRUE(mb_sub_020(base.c_str(), u""));
  mb_sub_050();
  ASSERT_TRUE(mb_sub_002(base.c_str(), u""));
  ASSERT_EQ(TVSpectraCount, kRecords);

  const std::vector<int16_t> source = test::SpeechLikeSamples(10 * 2048 + 300, 2, 20000);
  for (int32_t shift : {0, 3, -3, 600}) {
    for (int32_t quality : {1, 7, 200}) {
      SCOPED_TRACE("shift " + std::to_string(shift) + ", quality " + std::to_string(quality));
      std::copy(source.begin(), source.end(), SVSamples);
      SVSampleCount = static_cast<int32_t>(source.size());
      mb_sub_100(shift);
      mb_sub_010(quality);
      mb_sub_011();
      EXPECT_GE(FVSampleCount, 0);
      EXPECT_LE(FVSampleCount, 10 * 2048);
    }
  }
  mb_sub_100(0);
}

}  // namespace
}  // namespace mb
