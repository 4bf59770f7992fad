// The controller with a fake engine: start-up, loading, the handlers, the tick and the
// worker procedures. Workers are queued and run on demand, so each step is observable.
#include "frontend/core/main_controller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/frontend/fakes.h"
#include "tests/frontend/frontend_files.h"

namespace quill {
namespace {

using test::FakeDialogs;
using test::FakeEngine;
using test::FrontendFiles;
using Calls = std::vector<std::string>;

class MainControllerTest : public testing::Test {
 protected:
  MainControllerTest() { controller.StartUp([](bool capture) { return capture ? capture_ : playback_; }); }

  // Runs the queued worker procedures, oldest first.
  void RunWorkers() {
    while (!pending.empty()) {
      auto work = std::move(pending.front());
      pending.erase(pending.begin());
      work();
    }
  }
  // A tick that starts the loading worker and lets it finish, then shows the idle state.
  void FinishLoading() {
    controller.timer1_Tick();
    RunWorkers();
    controller.timer1_Tick();
    engine.ClearCalls();
  }
  const ModeRow& Buttons() { return controller.view().buttons; }
  std::string Status() { return controller.view().status.text; }

  static inline const std::vector<std::string> capture_ = {"Default", "Microphone (USB)"};
  static inline const std::vector<std::string> playback_ = {"Default"};
  FrontendFiles files{true};
  FakeEngine engine;
  FakeDialogs dialogs;
  std::vector<std::function<void()>> pending;
  MainController controller{engine, dialogs, files.data(), [this](std::function<void()> w) { pending.push_back(std::move(w)); }};
};

TEST_F(MainControllerTest, StartUpInitialisesTheEngineFirstAndSelectsTheDefaults) {
  EXPECT_EQ(engine.Calls(), Calls{"001"});
  EXPECT_NE(engine.message, nullptr);
  EXPECT_NE(engine.progress, nullptr);
  const FormView& view = controller.view();
  EXPECT_EQ(view.lists.comboBox3.entries, (Calls{"Default", "Microphone"}));
  EXPECT_EQ(view.lists.comboBox3.selected, 0);
  EXPECT_EQ(view.lists.comboBox2.SelectedText(), "10 ");
  EXPECT_EQ(view.lists.comboBox1.SelectedText(), "30 ");
  EXPECT_EQ(view.status, (StatusLine{"Please wait...", StatusColour::Black}));
  for (const ButtonState* b : {&view.buttons.button1, &view.buttons.button2, &view.buttons.button3,
                               &view.buttons.button5, &view.buttons.button6, &view.buttons.button8,
                               &view.buttons.button9}) {
    EXPECT_FALSE(b->enabled) << b->caption;
  }
  EXPECT_TRUE(view.buttons.listsEnabled);
  EXPECT_FALSE(controller.equaliser().slidersEnabled());
  EXPECT_EQ(controller.equaliser().checkedProfile(), 1);
}

TEST_F(MainControllerTest, WhileLoadingTheButtonsStayDisabledAndTheStatusFollowsTheLoading) {
  controller.timer1_Tick();
  ASSERT_EQ(pending.size(), 1u) << "the first tick starts the loading worker";
  controller.timer1_Tick();
  EXPECT_EQ(pending.size(), 1u) << "only once";
  EXPECT_EQ(Status(), "Please wait...");
  EXPECT_FALSE(Buttons().button2.enabled);

  controller.state().SetDescription("Loading voice database... ");
  engine.progress(1, 3, "MB_TV_HighPass_ProgressCallBackProc");
  controller.timer1_Tick();
  EXPECT_EQ(Status(), "Loading voice database... Please wait");
  EXPECT_FALSE(Buttons().button2.enabled);

  controller.SelectedIndexChanged(ListId::comboBox3, 1);  // the lists work meanwhile
  EXPECT_EQ(controller.state().DeviceInUsedIndex, 1);

  RunWorkers();
  controller.timer1_Tick();
  EXPECT_TRUE(Buttons().button2.enabled);
  EXPECT_TRUE(Buttons().button1.enabled);
  controller.timer1_Tick();
  EXPECT_EQ(controller.view().status, (StatusLine{kSlogan, StatusColour::Black}));
}

TEST_F(MainControllerTest, LoadingLoadsBuildsOrReportsTheMissingRecording) {
  struct Case {
    bool loads, readable, builds;
    Calls calls;
    std::string lastDescription;
    bool errorBox;
  };
  const std::string db = files.data() + "/Mimicbox/Harlow_v2.1.mbtv";
  const Case cases[] = {
      {true, true, true, {"050", "002 " + db}, "Loading voice database... ", false},
      {false, true, true, {"050", "002 " + db, "093 VoiceToImitate.wav", "046", "020 " + db},
       "Saving created voice database... ", false},
      {false, true, false, {"050", "002 " + db, "093 VoiceToImitate.wav", "046"}, "Creating voice database... ", false},
      {false, false, true, {"050", "002 " + db, "093 VoiceToImitate.wav"}, "Creating voice database... ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls.back());
    FakeEngine fake;
    FakeDialogs boxes;
    ControllerState state;
    fake.databaseLoads = c.loads;
    fake.targetReadable = c.readable;
    fake.buildSucceeds = c.builds;
    TVLoadProc({fake, state, boxes, db});
    EXPECT_EQ(fake.Calls(), c.calls);
    EXPECT_FALSE(state.SystemLoadingFlag);
    state.SetMessage("x");
    EXPECT_EQ(state.TakeChangedStatus()->text, c.lastDescription + "x");
    if (c.errorBox) {
      EXPECT_EQ(boxes.Boxes(), (std::vector<MessageBoxText>{
                                   {"Fatal error: could not read 'VoiceToImitate.wav'. Make sure the file is in the "
                                    "Mimicbox directory and has the format wav (uncompressed), 16-bit, mono, 44100 Hz.",
                                    "Reading required file failed!", BoxIcon::Error}}));
    } else {
      EXPECT_TRUE(boxes.Boxes().empty());
    }
  }
}

TEST_F(MainControllerTest, TheHighQualityPathRecordsTranslatesPlaysAndSaves) {
  FinishLoading();
  EXPECT_FALSE(Buttons().button3.enabled) << "nothing recorded yet";
  controller.SelectedIndexChanged(ListId::comboBox3, 1);

  controller.button2_Click();
  EXPECT_EQ(controller.state().FVMode, Recording) << "set before the worker starts";
  controller.timer1_Tick();
  EXPECT_EQ(Buttons().button2, (ButtonState{"Stop", true}));
  EXPECT_FALSE(Buttons().listsEnabled);
  RunWorkers();
  EXPECT_EQ(engine.Calls(), (Calls{"051", "061 1", "062 0", "030"}));
  controller.timer1_Tick();
  EXPECT_EQ(controller.view().status, (StatusLine{"Recording Volume: 85 %", StatusColour::Green}));
  EXPECT_EQ(Buttons().button3, (ButtonState{"Translate", true}));
  EXPECT_FALSE(Buttons().button5.enabled);

  engine.ClearCalls();
  controller.SelectedIndexChanged(ListId::comboBox2, 12);
  controller.button3_Click();
  controller.timer1_Tick();
  EXPECT_EQ(Buttons().button3, (ButtonState{"Cancel", true}));
  RunWorkers();
  EXPECT_EQ(engine.Calls(), (Calls{"061 1", "062 0", "045", "010 25", "011"}));
  controller.state().SetDescription("Translating... ");  // the worker left it so; the tick shows it
  controller.timer1_Tick();
  EXPECT_EQ(Status(), "Translating... 37 %");
  EXPECT_TRUE(Buttons().button5.enabled);
  EXPECT_TRUE(Buttons().button6.enabled);

  engine.ClearCalls();
  controller.button5_Click();
  controller.timer1_Tick();
  EXPECT_EQ(Buttons().button5, (ButtonState{"Stop", true}));
  controller.button5_Click();
  RunWorkers();
  EXPECT_EQ(engine.Calls(), (Calls{"079", "013"}));

  engine.ClearCalls();
  dialogs.savePaths = {std::string("/out/a.wav"), std::nullopt};
  controller.button6_Click();
  controller.button6_Click();
  EXPECT_EQ(engine.Calls(), (Calls{"075 /out/a.wav"})) << "a cancelled dialog writes nothing";
  EXPECT_EQ(dialogs.Boxes(), (std::vector<MessageBoxText>{{"Error writing file !", "Saving failed", BoxIcon::Warning}}));
  dialogs.Clear();
  dialogs.savePaths = {std::string(files.program() / "b.wav")};
  controller.button6_Click();
  EXPECT_EQ(dialogs.Boxes(), (std::vector<MessageBoxText>{{"File has been written.", "Saving successful", BoxIcon::Information}}));
}

TEST_F(MainControllerTest, ASecondPressBeforeTheWorkerRunsStopsInsteadOfStartingAgain) {
  FinishLoading();
  controller.button2_Click();
  controller.button2_Click();
  EXPECT_EQ(pending.size(), 1u);
  EXPECT_EQ(engine.Calls(), (Calls{"051", "031"}));
  RunWorkers();
  controller.button3_Click();
  controller.button3_Click();
  EXPECT_EQ(pending.size(), 1u);
  EXPECT_EQ(engine.Calls().back(), "040");
  pending.clear();
}

TEST_F(MainControllerTest, StoppedOperationsStillEnableWhatDependsOnThem) {
  FinishLoading();
  controller.state().SystemOnceRecordedFlag = false;
  controller.button3_Click();  // translating a recording stopped at once still counts
  RunWorkers();
  controller.timer1_Tick();
  EXPECT_TRUE(Buttons().button5.enabled);
  EXPECT_TRUE(Buttons().button6.enabled);
}

TEST_F(MainControllerTest, RealTimeStartsAndStopsOnTheWindowThreadAndEnablesTheStore) {
  FinishLoading();
  EXPECT_FALSE(Buttons().button8.enabled);
  EXPECT_FALSE(Buttons().button9.enabled);
  controller.SelectedIndexChanged(ListId::comboBox1, 23);
  controller.button1_Click();
  EXPECT_EQ(engine.Calls(), (Calls{"061 0", "062 0", "010 200", "003"}));
  EXPECT_EQ(controller.state().FVMode, RealTime);
  EXPECT_EQ(controller.state().FVRealTimeQuality, 200);
  controller.timer1_Tick();
  EXPECT_EQ(Buttons().button1, (ButtonState{"Stop", true}));
  EXPECT_FALSE(Buttons().button2.enabled);

  engine.progress(50, 100, "MB_FV_Calculate");  // ignored in real time
  engine.message("Volume: 140");
  controller.timer1_Tick();
  EXPECT_EQ(controller.view().status, (StatusLine{"Recording Volume: 140 %", StatusColour::Red}));

  engine.ClearCalls();
  controller.button1_Click();
  EXPECT_EQ(engine.Calls(), (Calls{"004"}));
  EXPECT_EQ(controller.state().FVMode, Idle);
  controller.timer1_Tick();
  EXPECT_EQ(Buttons().button8, (ButtonState{"Replay", true}));
  EXPECT_TRUE(Buttons().button9.enabled);

  engine.ClearCalls();
  controller.button8_Click();
  EXPECT_EQ(controller.state().FVMode, ReplayingRealTime);
  controller.timer1_Tick();
  EXPECT_EQ(Buttons().button8, (ButtonState{"Stop", true}));
  controller.button8_Click();
  RunWorkers();
  EXPECT_EQ(engine.Calls(), (Calls{"079", "078"}));
  controller.timer1_Tick();
  EXPECT_TRUE(Buttons().button8.enabled) << "stays enabled in idle";

  engine.ClearCalls();
  dialogs.savePaths = {std::string(files.program() / "rt.wav")};
  controller.button9_Click();
  EXPECT_EQ(engine.Calls(), (Calls{"077 " + (files.program() / "rt.wav").string()}));
  EXPECT_EQ(dialogs.Captions(), (Calls{"Saving successful"}));
}

TEST_F(MainControllerTest, ASaveNameTheEngineCannotTakeIsReportedAsSuch) {
  FinishLoading();
  const std::string tooLong = (files.program() / std::string(1024, 'a')).string();
  for (void (MainController::*save)() : {&MainController::button6_Click, &MainController::button9_Click}) {
    dialogs.Clear();
    dialogs.savePaths = {tooLong};
    (controller.*save)();
    EXPECT_EQ(dialogs.Boxes(),
              (std::vector<MessageBoxText>{{"Error writing file ! The file name cannot be used: it is longer than 1023 "
                                            "UTF-16 code units.",
                                            "Saving failed", BoxIcon::Warning}}));
  }
  EXPECT_EQ(engine.Calls(), Calls{}) << "nothing is handed to the engine";
}

TEST_F(MainControllerTest, TheStartDecisionAsksTheEngine) {
  FinishLoading();
  engine.StartRealTime();  // running although the mode says idle
  engine.ClearCalls();
  controller.button1_Click();
  EXPECT_EQ(engine.Calls(), (Calls{"004"}));
}

TEST_F(MainControllerTest, AnUnknownModeLeavesTheControlsAlone) {
  FinishLoading();
  const ModeRow before = Buttons();
  controller.state().FVMode = 9;
  controller.timer1_Tick();
  EXPECT_EQ(Buttons(), before);
}

TEST_F(MainControllerTest, ANoSelectionEventKeepsTheDeviceNumber) {
  controller.SelectedIndexChanged(ListId::comboBox4, 0);
  controller.SelectedIndexChanged(ListId::comboBox3, 1);
  controller.SelectedIndexChanged(ListId::comboBox3, -1);
  EXPECT_EQ(controller.state().DeviceInUsedIndex, 1);
}

TEST_F(MainControllerTest, ClosingSavesProfileLastProfileAndGuiSettings) {
  controller.equaliser().trackBar_Scroll(2, 8);
  controller.Close();
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_EQProfile1.txt"))[1], "eq_value_1=8");
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_EQSettings.txt")), (Calls{"eq_profile_last=1"}));
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt")),
            (Calls{"InputDevice=Default", "OutputDevice=Default", "HQCalcQuality=10", "RTCalcQuality=30"}));
}

TEST_F(MainControllerTest, EverySaveAtCloseRunsAndReportsItsOwnFailure) {
  dialogs.Clear();
  for (const char* name : {"Harlow_EQProfile1.txt", "Harlow_EQSettings.txt", "Harlow_MB_Settings.txt"}) {
    std::filesystem::remove(files.User(name));
    std::filesystem::create_directory(files.User(name));  // in the way of the file
  }
  controller.Close();
  EXPECT_EQ(dialogs.Captions(), (Calls{"Saving EQ profile failed", "Saving EQ settings failed", "Saving GUI settings failed"}));
}

}  // namespace
}  // namespace quill
