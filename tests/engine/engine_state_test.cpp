/*
 * Checks the engine's global state: the values it holds at load time, which buffers and joining
 * state mb_sub_001 clears and which counts it leaves, and how null message and progress callbacks
 * behave. It also checks what the exported setters, stop requests, clearers and no-op exports
 * change. Each test puts back what it set, so later tests see the defaults.
 */
#include "engine/core/engine_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_state.h"
#include "mimicbox/mb_engine.h"

namespace mb {
namespace {

// Shared by every test here. The null-callback test empties it at its end, so the next test finds
// it empty.
std::vector<std::string> messages;
void RecordMessage(const char* text) { messages.emplace_back(text); }
void IgnoreProgress(int32_t, int32_t, const char*) {}

// Expects the values held before any initialisation call, so nothing earlier in the process may
// have changed them.
TEST(EngineState, LoadTimeValuesBeforeInitialisation) {
  EXPECT_TRUE(MB_EngineReady());
  EXPECT_EQ(TVSampleCount, 0);
  EXPECT_EQ(SVSampleCount, 0);
  EXPECT_EQ(FVSampleCount, 0);
  EXPECT_EQ(TVSpectraCount, 0);
  EXPECT_EQ(mb_sub_080(), 0);
  EXPECT_EQ(CalcQuality.load(), 1);
  EXPECT_EQ(LastMatchIndex, -1);
  for (double g : EQGains) EXPECT_EQ(g, 1.0);
  EXPECT_FALSE(mb_sub_005());
}

TEST(EngineState, InitialisationClearsVoicesAndJoiningStateButNotTheCounts) {
  // Writing the last usable slot of each buffer shows that the clear reaches the end of the usable
  // part.
  TVSamples[kTVUsable - 1] = 7;
  SVSamples[123] = 5;
  FVSamples[kFVUsable - 1] = 9;
  TVSamples[kTVUsable] = 11;  // the margin is left alone
  PreviousTail[511] = 3;
  LastMatchIndex = 42;
  StepRandomState = 99;
  TVSpectraCount = 17;
  mb_sub_001(RecordMessage, IgnoreProgress);
  EXPECT_EQ(TVSamples[kTVUsable - 1], 0);
  EXPECT_EQ(SVSamples[123], 0);
  EXPECT_EQ(FVSamples[kFVUsable - 1], 0);
  EXPECT_EQ(TVSamples[kTVUsable], 11);
  EXPECT_EQ(PreviousTail[511], 0);
  EXPECT_EQ(LastMatchIndex, -1);
  EXPECT_EQ(StepRandomState.load(), 0u);
  EXPECT_EQ(TVSpectraCount, 17);
  // Initialisation keeps this count, so the test puts it back to zero itself.
  TVSpectraCount = 0;
  EXPECT_TRUE(messages.empty());
}

TEST(EngineState, NullCallbacksReportNothingAndDoNotCrash) {
  mb_sub_001(nullptr, nullptr);
  MB_ReportProgress(1, 2, "tag");
  MB_ReportMessage("text");
  mb_sub_001(RecordMessage, IgnoreProgress);
  MB_ReportMessage("hello");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "hello");
  messages.clear();
}

TEST(Exports, SettersStopRequestsAndNoOps) {
  mb_sub_010(25);
  EXPECT_EQ(CalcQuality.load(), 25);
  // Each setter is restored to its load-time value: 1 for the quality and 0 for the others.
  mb_sub_010(1);
  mb_sub_100(-3);
  EXPECT_EQ(BandShift.load(), -3);
  mb_sub_100(0);
  mb_sub_061(2);
  mb_sub_062(5);
  EXPECT_EQ(CaptureDeviceId.load(), 2);
  EXPECT_EQ(PlaybackDeviceId.load(), 5);
  mb_sub_061(0);
  mb_sub_062(0);

  // Pairs a stop export with the flag it must raise. The flag is lowered before and after each
  // request, so no later test sees it set. mb_sub_041 and mb_sub_079 share FVPlayStop, matching
  // the shared-body test below.
  struct Stop {
    void (*request)();
    std::atomic<bool>* flag;
  };
  for (Stop stop : {Stop{mb_sub_031, &SVRecordStop}, Stop{mb_sub_032, &TVRecordStop},
                    Stop{mb_sub_033, &SVPlayStop}, Stop{mb_sub_034, &TVPlayStop},
                    Stop{mb_sub_040, &FVCalcStop}, Stop{mb_sub_041, &FVPlayStop},
                    Stop{mb_sub_079, &FVPlayStop}}) {
    stop.flag->store(false);
    stop.request();
    EXPECT_TRUE(stop.flag->load());
    stop.flag->store(false);
  }

  TVSpectraCount = 5;
  mb_sub_050();
  EXPECT_EQ(TVSpectraCount, 0);
  SVAnalysisCount = 5;
  mb_sub_051();
  EXPECT_EQ(SVAnalysisCount, 0);

  EXPECT_FALSE(mb_sub_038("anything"));
  EXPECT_FALSE(mb_sub_038(nullptr));
  mb_sub_012();
  mb_sub_045();
  mb_sub_060(1, 2, 3, 4);
}

TEST(Exports, SharedBodiesAreOneFunction) {
  // Equal addresses show that each pair is one function, not two functions that merely behave
  // alike.
  EXPECT_EQ(reinterpret_cast<void*>(&mb_sub_012), reinterpret_cast<void*>(&mb_sub_045));
  EXPECT_EQ(reinterpret_cast<void*>(&mb_sub_041), reinterpret_cast<void*>(&mb_sub_079));
}

}  // namespace
}  // namespace mb
