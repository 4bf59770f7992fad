/*
 * Checks how engine reports reach the window's ControllerState. OnEngineProgress and
 * OnEngineMessage turn each report into a status-line message, a notice or nothing, and each check
 * reads the result through TakeChangedStatus, which hands out a line only after the message
 * changed. ProgressCallBackSub and MessageCallBackSub forward to whichever state
 * RegisterCallbackState last set, from any thread. UnregisterCallbackState must hold back a
 * state's release until reports already inside the callbacks have finished.
 */
#include "frontend/core/engine_callbacks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "mimicbox/mb_limits.h"
#include "mimicbox/mb_reports.h"

namespace quill {
namespace {

// The status line after one report, shown by the timer's rule.
std::optional<StatusLine> Shown(ControllerState& state) { return state.TakeChangedStatus(); }

// The table pins the percentage rule: a total of zero or below behaves as one (5 of 0 gives 500
// %), and 2000000000 of 2000000001 still gives 99 %. High-pass and spectra tags give "Please wait"
// in any mode, and a missing tag still counts. Recording, real-time and starting modes drop the
// report.
TEST(ProgressCallback, TurnsReportsIntoThePercentageOrPleaseWait) {
  struct Case {
    int32_t mode;
    int32_t done, total;
    const char* tag;
    const char* message;  // nullptr: the report is ignored
  } const cases[] = {
      {Translating, 37, 100, MB_TAG_FV_CALCULATE, "37 %"},
      {Translating, 5, 0, MB_TAG_FV_CALCULATE, "500 %"},
      {Translating, 5, -7, MB_TAG_FV_CALCULATE, "500 %"},
      {Translating, 99, 100, nullptr, "99 %"},
      {Translating, 2000000000, 2000000001, MB_TAG_FV_CALCULATE, "99 %"},  // no 32-bit overflow
      {PlayingResult, 1, 3, MB_TAG_FV_PLAY, "33 %"},
      {Idle, 1, 1, MB_TAG_SV_HIGH_PASS, "Please wait"},
      {Translating, 1, 2, MB_TAG_TV_HIGH_PASS, "Please wait"},
      {ReplayingRealTime, 1, 2, MB_TAG_SV_GET_SPECTRA, "Please wait"},
      {Translating, 1, 2, MB_TAG_SV_GET_SPECTRA " ", "50 %"},  // exact comparison only
      {Recording, 37, 100, MB_TAG_FV_CALCULATE, nullptr},
      {RealTime, 37, 100, MB_TAG_SV_GET_SPECTRA, nullptr},
      {StartingRealTime, 37, 100, MB_TAG_FV_CALCULATE, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.done << "/" << c.total << " " << (c.tag ? c.tag : "(none)"));
    ControllerState state;
    // An empty description makes the shown text the bare message.
    state.SetDescription("");
    state.FVMode = c.mode;
    OnEngineProgress(state, c.done, c.total, c.tag);
    const auto shown = Shown(state);
    if (c.message == nullptr) {
      EXPECT_FALSE(shown.has_value());
    } else {
      ASSERT_TRUE(shown.has_value());
      EXPECT_EQ(shown->text, c.message);
    }
  }
}

// A recording's reports give the time recorded in the notice (the status line keeps the
// volume), and the one for its last possible block marks the limit.
TEST(ProgressCallback, WhileRecordingTheNoticeCountsTheSecondsUpToTheLimit) {
  // The engine reports this reduced total, so the last block it can fill reports done equal to it.
  const int32_t last = MB_SV_RECORD_LIMIT - MB_BLOCK_SAMPLES;  // the engine's total
  struct Case {
    int32_t done;
    const char* notice;
    bool limit;
  } const cases[] = {
      {0, "Recorded: 0 s of at most 116 s", false},
      {32 * MB_BLOCK_SAMPLES, "Recorded: 12 s of at most 116 s", false},  // 12.26 s
      {last - MB_BLOCK_SAMPLES, "Recorded: 116 s of at most 116 s", false},
      {last, "Recorded: 116 s of at most 116 s", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.done);
    ControllerState state;
    state.FVMode = Recording;
    state.SetMessage("Recording Volume: 85 %");
    // Taking the volume's change first means the check below sees only what the progress report
    // changed.
    Shown(state);
    OnEngineProgress(state, c.done, last, MB_TAG_SV_RECORD);
    EXPECT_FALSE(Shown(state).has_value()) << "the status line keeps the volume";
    EXPECT_EQ(state.Notice(), StatusLine{c.notice});
    // Only done equal to the total marks the limit; one block before still shows 116 s without it.
    EXPECT_EQ(state.RecordingLimitReached, c.limit);
  }
}

TEST(ProgressCallback, FollowsTheDescriptionAndKeepsTheColour) {
  ControllerState state;
  state.SetMessage("Recording Volume: 150 %", StatusColour::Red);
  Shown(state);
  state.FVMode = Translating;
  state.SetDescription("Translating... ");
  OnEngineProgress(state, 37, 100, MB_TAG_FV_CALCULATE);
  // The red set with the volume message stays, because a progress report sets only the text.
  EXPECT_EQ(Shown(state), (StatusLine{"Translating... 37 %", StatusColour::Red}));

  // In Idle mode a high-pass tag still counts, so the description gains "Please wait".
  state.FVMode = Idle;
  state.SetDescription("Loading voice database... ");
  OnEngineProgress(state, 3, 10, MB_TAG_TV_HIGH_PASS);
  EXPECT_EQ(Shown(state)->text, "Loading voice database... Please wait");
}

// The colour follows the number: up to 70 black, 71 to 129 green, 130 and above red, and anything
// not a plain number black. Every "Volume" in the text becomes "Recording Volume", and the mode
// makes no difference.
TEST(MessageCallback, ShowsTheVolumeInItsColour) {
  struct Case {
    const char* text;
    const char* shown;
    StatusColour colour;
  } const cases[] = {
      {"Volume: 70", "Recording Volume: 70 %", StatusColour::Black},
      {"Volume: 71", "Recording Volume: 71 %", StatusColour::Green},
      {"Volume: 85", "Recording Volume: 85 %", StatusColour::Green},
      {"Volume: 129", "Recording Volume: 129 %", StatusColour::Green},
      {"Volume: 130", "Recording Volume: 130 %", StatusColour::Red},
      {"Volume: loud", "Recording Volume: loud %", StatusColour::Black},
      {"Volume: ", "Recording Volume:  %", StatusColour::Black},
      {"Volume: 90 Volume", "Recording Volume: 90 Recording Volume %", StatusColour::Black},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (int32_t mode : {Recording, RealTime, Idle}) {
      ControllerState state;
      state.SetDescription("");
      state.FVMode = mode;
      OnEngineMessage(state, c.text);
      EXPECT_EQ(Shown(state), (StatusLine{c.shown, c.colour}));
    }
  }
}

TEST(MessageCallback, IgnoresEverythingButVolumeMessages) {
  ControllerState state;
  // A file that failed is told by the save's own box.
  for (const char* text : {"no spectrum found !", "volume: 80", "Volume:80", "", "Could not write a.wav: Is a directory"}) {
    OnEngineMessage(state, text);
    EXPECT_FALSE(Shown(state).has_value()) << text;
  }
}

// The operation has ended; the notice keeps the reason, naming the device, past the idle tick.
TEST(MessageCallback, DeviceFailuresAndFailedStartsBecomeTheNotice) {
  const char* const messages[] = {
      "Capture device unavailable: USB Headset (no such device)",
      "Playback device unavailable: HDMI 2 (the device failed or vanished)",
      "Capture device lost: USB Headset",        "Playback device lost: Speakers",
      "Could not start: Resource temporarily unavailable",
  };
  for (const char* text : messages) {
    ControllerState state;
    state.FVMode = Recording;
    OnEngineMessage(state, text);
    EXPECT_EQ(state.Notice(), (StatusLine{text, StatusColour::Red}));
    // The notice gets the text in red while the status line stays untouched.
    EXPECT_FALSE(Shown(state).has_value()) << "the status line is left to the operation";
  }
  ControllerState state;
  OnEngineMessage(state, "Volume: 80");
  // The match is exact and case-sensitive, so a volume message or a lowercase "device lost" leaves
  // the notice empty.
  OnEngineMessage(state, "device lost: x");
  EXPECT_EQ(state.Notice(), StatusLine{}) << "only the engine's own texts";
}

TEST(Callbacks, ReachTheRegisteredStateFromAnyThread) {
  ControllerState state;
  state.SetDescription("");
  RegisterCallbackState(&state);
  state.FVMode = Translating;
  // Joining before reading makes sure the report has landed in the state.
  std::thread([] { ProgressCallBackSub(1, 4, MB_TAG_FV_CALCULATE); }).join();
  EXPECT_EQ(Shown(state)->text, "25 %");
  std::thread([] { MessageCallBackSub("Volume: 130"); }).join();
  EXPECT_EQ(Shown(state), (StatusLine{"Recording Volume: 130 %", StatusColour::Red}));
  ControllerState other;
  // Unregistering checks the pointer, so a different state leaves the registration in place.
  UnregisterCallbackState(&other);  // not the registered one: no effect
  ProgressCallBackSub(2, 4, "x");
  EXPECT_EQ(Shown(state)->text, "50 %");
  UnregisterCallbackState(&state);
  // With nothing registered the report is dropped, and the state sees no change.
  ProgressCallBackSub(1, 4, "x");  // nobody registered: ignored
  EXPECT_FALSE(Shown(state).has_value());
}

// An engine thread may still report after a stop while the window closes: once unregistering
// returns, the state may go (the sanitizers see a report that reached a freed state).
TEST(Callbacks, UnregisteringWaitsForTheReportsInFlight) {
  std::atomic<bool> reporting{true};
  std::atomic<int> reports{0};
  std::thread engine([&] {
    while (reporting) {
      MessageCallBackSub("Volume: 80");
      ++reports;
    }
  });
  // Each pass frees its state at the end of the iteration. Repeating this 200 times widens the
  // chance that a report overlaps the unregistering.
  for (int window = 0; window < 200; ++window) {
    auto state = std::make_unique<ControllerState>();
    RegisterCallbackState(state.get());
    // Waiting for two more reports ensures the engine thread is actually reporting into this state
    // when it is unregistered.
    for (const int seen = reports.load(); reports.load() < seen + 2;) std::this_thread::yield();
    UnregisterCallbackState(state.get());
  }
  reporting = false;
  engine.join();
}

TEST(StatusLine, ChangesOnlyWithTheMessage) {
  ControllerState state;
  // The text shown at start stays until the first report.
  EXPECT_FALSE(Shown(state).has_value()) << "the start text stays until the first report";
  state.SetDescription("Creating voice database... ");
  EXPECT_FALSE(Shown(state).has_value()) << "a new description alone waits";
  state.SetMessage("10 %");
  EXPECT_EQ(Shown(state)->text, "Creating voice database... 10 %");
  state.SetMessage("10 %", StatusColour::Green);
  EXPECT_FALSE(Shown(state).has_value()) << "a new colour alone waits";
  // SetIdle replaces the whole line with black text and no description, and this counts as a
  // change.
  state.SetIdle("slogan");
  EXPECT_EQ(Shown(state), (StatusLine{"slogan", StatusColour::Black}));
}

}  // namespace
}  // namespace quill
