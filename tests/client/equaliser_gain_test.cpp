// The slider scale of the window's equaliser and the tool's --eq.
#include <gtest/gtest.h>

#include "client/equaliser_gain.h"

namespace mb::client {
namespace {

TEST(EqualiserGain, FollowsTheSliderPositions) {
  const double gains[] = {0.25,         0.3325,       0.442225,     0.58815925,   0.7822518025, 1.0403948973,
                          1.3837252134, 1.8403545339, 2.4476715301, 3.2554031350, 4.3296861695};
  for (int position = 1; position <= 11; ++position) {
    EXPECT_NEAR(EQTrackBarValueToEQValue(position), gains[position - 1], 1e-10) << position;
  }
  EXPECT_EQ(EQTrackBarValueToEQValue(0), 0.25);
  EXPECT_EQ(EQTrackBarValueToEQValue(6), 0.25 * 1.33 * 1.33 * 1.33 * 1.33 * 1.33) << "multiplied step by step";
}

}  // namespace
}  // namespace mb::client
