// The monitor's volume on single samples whose results sit on the rule's edges: truncation
// toward zero, the clamp, and products whose exact result is whole.
#include "engine/audio/monitor_volume.h"

#include <gtest/gtest.h>

#include <vector>

namespace mb {
namespace {

TEST(MonitorVolume, ScalesClampsAndTruncatesTowardZero) {
  const struct {
    int16_t sample;
    int32_t percent;
    int16_t expected;
  } cases[] = {
      {1000, 100, 1000},     {-1000, 100, -1000}, {1000, 37, 370},       {3, 50, 1},
      {-3, 50, -1},          {-7, 33, -2},        {12345, 0, 0},         {32767, 100, 32750},
      {-32768, 100, -32750}, {20000, 200, 32750}, {-20000, 200, -32750}, {16375, 200, 32750},
      {-28200, 29, -8178},  // whole: -8178 exactly (a gain of 0.29 would give -8177.99…)
      {-23400, 35, -8190},
  };
  for (const auto& c : cases) {
    int16_t out = 0;
    ScaleForMonitor(&c.sample, &out, 1, c.percent);
    EXPECT_EQ(out, c.expected) << c.sample << " at " << c.percent << " %";
  }
}

TEST(MonitorVolume, ScalesABufferInPlaceAndChecksItsRange) {
  std::vector<int16_t> samples = {100, -100, 32000, -32000, 7};
  ScaleForMonitor(samples.data(), samples.data(), static_cast<int32_t>(samples.size()), 150);
  EXPECT_EQ(samples, (std::vector<int16_t>{150, -150, 32750, -32750, 10}));
  for (const auto& [percent, valid] :
       {std::pair{-1, false}, {0, true}, {100, true}, {200, true}, {201, false}})
    EXPECT_EQ(ValidMonitorPercent(percent), valid) << percent;
}

}  // namespace
}  // namespace mb
