// The device lists of the controller over a fake sound system whose devices, defaults and
// change count the test sets: devices that come and go, a saved device that is missing, the
// device "default" stands for, and a machine without any; the virtual microphone as the Output
// list's last entry, made for the real-time runs on it and dropped however they end.
#include <gtest/gtest.h>

#include "frontend/core/main_controller.h"
#include "tests/frontend/fakes.h"
#include "tests/frontend/frontend_files.h"

namespace quill {
namespace {

using test::FakeDialogs;
using test::FakeEngine;
using test::FrontendFiles;
using Names = std::vector<std::string>;

// The sound system as the wave layer shows it: names by number, what device 0 stands for, and
// the count of changes that the window polls.
struct FakeDevices {
  Names capture{"default", "Desk Microphone"};
  Names playback{"default", "Speakers"};
  std::string captureDefault, playbackDefault;
  uint64_t generation = 0;

  DeviceLister Lister() {
    return DeviceLister([this](bool c) { return c ? capture : playback; },
                        [this](bool c) { return c ? captureDefault : playbackDefault; },
                        [this] { return generation; });
  }
  // A device plugged in: listed at the end of both lists, as the server's monitor would be.
  void Plug(const std::string& name) {
    capture.push_back(name);
    playback.push_back(name);
    ++generation;
  }
};

class DeviceListsTest : public testing::Test {
 protected:
  void Start(const Names& settings = {}, MicrophoneMaker made = {}) {
    if (!settings.empty()) FrontendFiles::Write(files.User("Harlow_MB_Settings.txt"), settings);
    controller.StartUp(devices.Lister(), std::move(made));
    controller.timer1_Tick();
    while (!pending.empty()) RunWorker();
    controller.timer1_Tick();
  }
  void RunWorker() {
    auto work = std::move(pending.front());
    pending.erase(pending.begin());
    work();
  }
  const ChoiceList& Capture() { return controller.view().lists.comboBox3; }
  const ChoiceList& Playback() { return controller.view().lists.comboBox4; }
  StatusLine Notice() { return controller.view().notice; }
  Names SavedDevices() {
    controller.Close();
    const Names lines = FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt"));
    return {lines.at(0), lines.at(1)};
  }

  FrontendFiles files{true};
  FakeEngine engine;
  FakeDialogs dialogs;
  FakeDevices devices;
  std::vector<std::function<void()>> pending;
  MainController controller{engine, dialogs, files.Location(),
                            [this](std::function<void()> w) { pending.push_back(std::move(w)); }};
};

// A device that comes while the window is open is listed at once, behind the others: every
// entry keeps its number and the selection stays on its device. While an operation runs the
// lists wait for its end.
TEST_F(DeviceListsTest, DevicesThatComeAndGoAreListedInPlaceKeepingTheChoice) {
  Start();
  controller.SelectedIndexChanged(ListId::comboBox3, 1);
  devices.capture.push_back("USB Headset");
  controller.timer1_Tick();
  EXPECT_EQ(Capture().entries, (Names{"default", "Desk Microphone"}))
      << "read again only when the count rose";

  ++devices.generation;
  controller.timer1_Tick();
  EXPECT_EQ(Capture().entries, (Names{"default", "Desk Microphone", "USB Headset"}));
  EXPECT_EQ(Capture().selected, 1);
  EXPECT_EQ(controller.state().DeviceInUsedIndex, 1);

  controller.button2_Click();  // recording: the numbers given to the engine stay
  devices.Plug("Dock Speakers (HDMI 2)");
  controller.timer1_Tick();
  EXPECT_EQ(Playback().entries.size(), 2u);
  RunWorker();
  controller.timer1_Tick();
  EXPECT_EQ(Playback().entries, (Names{"default", "Speakers", "Dock Speakers"}));
  EXPECT_EQ(Capture().entries.back(), "Dock Speakers");
  controller.SelectedIndexChanged(ListId::comboBox4, 2);
  EXPECT_EQ(controller.state().DeviceOutUsedIndex, 2);
  EXPECT_EQ(SavedDevices(), (Names{"InputDevice=Desk Microphone", "OutputDevice=Dock Speakers"}));
}

// A saved device that is missing is kept, said once, saved again as it was, and selected when
// it comes; a device chosen by the user replaces it.
TEST_F(DeviceListsTest, ASavedDeviceThatIsMissingIsKeptAndSelectedWhenItComes) {
  Start(
      {"InputDevice=USB Headset", "OutputDevice=Speakers", "HQCalcQuality=10", "RTCalcQuality=30"});
  const StatusLine absent{
      "\"USB Headset\" is not connected: recording uses the default until it is."};
  EXPECT_EQ(Notice(), absent);
  EXPECT_EQ(Capture().selected, 0);
  EXPECT_EQ(controller.state().DeviceInUsedIndex, 0);
  EXPECT_EQ(Playback().selected, 1);
  EXPECT_EQ(controller.state().DeviceOutUsedIndex, 1);

  devices.Plug("Other Headset");
  controller.timer1_Tick();
  EXPECT_EQ(Capture().selected, 0) << "another device changes nothing";
  EXPECT_EQ(Notice(), absent);

  devices.Plug("USB Headset");
  controller.timer1_Tick();
  EXPECT_EQ(Capture().selected, 3);
  EXPECT_EQ(controller.state().DeviceInUsedIndex, 3);
  EXPECT_EQ(Notice(), StatusLine{}) << "the notice goes with the reason for it";
  EXPECT_EQ(SavedDevices(), (Names{"InputDevice=USB Headset", "OutputDevice=Speakers"}));
}

TEST_F(DeviceListsTest, AMissingDeviceIsSavedAsItWasAndSaidOnlyOnce) {
  Start({"InputDevice=USB Headset", "OutputDevice=Dock"});
  EXPECT_EQ(Notice().text,
            "\"USB Headset\" is not connected: recording uses the default until it is. "
            "\"Dock\" is not connected: playing uses the default until it is.");
  controller.button2_Click();  // a recording clears the notice; later changes do not bring it back
  RunWorker();
  ++devices.generation;
  controller.timer1_Tick();
  EXPECT_EQ(Notice(), StatusLine{});
  EXPECT_EQ(SavedDevices(), (Names{"InputDevice=USB Headset", "OutputDevice=Dock"}));

  controller.SelectedIndexChanged(ListId::comboBox3, 1);  // the user's own choice replaces it
  EXPECT_EQ(SavedDevices(), (Names{"InputDevice=Desk Microphone", "OutputDevice=Dock"}));
}

// A run without devices saves empty names: no choice, nothing missing.
TEST_F(DeviceListsTest, AnEmptySavedNameIsNoChoice) {
  Start({"InputDevice=", "OutputDevice="});
  EXPECT_EQ(Notice(), StatusLine{});
  EXPECT_EQ(Capture().selected, 0);
  EXPECT_EQ(SavedDevices(), (Names{"InputDevice=default", "OutputDevice=default"}));
}

// "default" names the device it stands for, follows the desktop's choice, and is saved as
// "default".
TEST_F(DeviceListsTest, TheDefaultNamesTheDeviceItStandsFor) {
  devices.captureDefault = "USB Headset Mono (Analog Input)";
  devices.playbackDefault = "Speakers";
  Start({"InputDevice=default", "OutputDevice=Speakers"});
  EXPECT_EQ(Capture().entries, (Names{"default (USB Headset Mono)", "Desk Microphone"}));
  EXPECT_EQ(Capture().selected, 0);
  EXPECT_EQ(Playback().entries[0], "default (Speakers)");
  EXPECT_EQ(Playback().selected, 1);
  EXPECT_EQ(Notice(), StatusLine{});

  devices.captureDefault = "Desk Microphone";
  ++devices.generation;
  controller.timer1_Tick();
  EXPECT_EQ(Capture().entries[0], "default (Desk Microphone)");
  devices.captureDefault = "";  // a back end that cannot tell
  ++devices.generation;
  controller.timer1_Tick();
  EXPECT_EQ(Capture().entries[0], "default");
  EXPECT_EQ(SavedDevices(), (Names{"InputDevice=default", "OutputDevice=Speakers"}));
}

// No server and no device: the notice says so, nothing that needs a device starts, a dropped
// file is still translated and saved, and the first device to come turns recording on.
TEST_F(DeviceListsTest, WithoutDevicesRecordingAndPlayingAreOffUntilOneComes) {
  devices.capture.clear();
  devices.playback.clear();
  Start();
  EXPECT_EQ(Notice(),
            (StatusLine{"No sound server or sound device found: recording and playing are off.",
                        StatusColour::Red}));
  const ModeRow& buttons = controller.view().buttons;
  EXPECT_EQ(buttons.button2, (ButtonState{"Record", false}));
  EXPECT_EQ(buttons.button1, (ButtonState{"Start", false}));
  EXPECT_FALSE(buttons.button3.enabled);

  devices.capture = {"default"};
  ++devices.generation;
  controller.timer1_Tick();
  EXPECT_EQ(Notice(),
            (StatusLine{"No playback device found: playing and real-time imitation are off.",
                        StatusColour::Red}));
  EXPECT_TRUE(buttons.button2.enabled);
  EXPECT_FALSE(buttons.button1.enabled) << "real time needs both";

  controller.FileDropped(files.program().string() + "/speech.flac");
  controller.button3_Click();
  RunWorker();
  controller.timer1_Tick();
  EXPECT_TRUE(buttons.button6.enabled) << "the translation can be saved";
  EXPECT_FALSE(buttons.button5.enabled) << "but not played";
  dialogs.savePaths.push_back(files.program().string() + "/out.wav");
  controller.button6_Click();
  EXPECT_EQ(dialogs.Captions(), Names{"Saving successful"});

  devices.playback = {"default"};
  ++devices.generation;
  controller.timer1_Tick();
  EXPECT_TRUE(buttons.button1.enabled);
  EXPECT_TRUE(buttons.button5.enabled);
  EXPECT_EQ(Notice().text, "Translation finished") << "another notice stays";
}

// A first start builds the database and says where it went; the missing devices are said
// after that again, in red.
TEST_F(DeviceListsTest, AFirstStartSaysWhereTheDatabaseWentAndThatThereAreNoDevices) {
  devices.capture.clear();
  devices.playback.clear();
  engine.databaseLoads = false;
  Start();
  const std::string none = "No sound server or sound device found: recording and playing are off.";
  EXPECT_EQ(Notice().text.rfind("The voice database (", 0), 0u) << Notice().text;
  ASSERT_GE(Notice().text.size(), none.size()) << Notice().text;
  EXPECT_EQ(Notice().text.substr(Notice().text.size() - none.size() - 2), ". " + none)
      << "two sentences: " << Notice().text;
  EXPECT_EQ(Notice().colour, StatusColour::Red);
  controller.timer1_Tick();
  EXPECT_EQ(Notice().text.find(none), Notice().text.rfind(none)) << "said once: " << Notice().text;
  const std::string database = Notice().text.substr(0, Notice().text.size() - none.size() - 2);

  devices.capture = {"default"};
  ++devices.generation;
  controller.timer1_Tick();
  EXPECT_EQ(
      Notice(),
      (StatusLine{database + ". No playback device found: playing and real-time imitation are off.",
                  StatusColour::Red}));
  devices.playback = {"default"};
  ++devices.generation;
  controller.timer1_Tick();
  EXPECT_EQ(Notice(), StatusLine{database + "."}) << "the devices' part goes, the full stop stays";
}

// A recording whose device cannot be opened records nothing (the engine has emptied the
// recording): Translate and what follows it stay off, and the notice names the device.
TEST_F(DeviceListsTest, ARecordingThatCouldNotOpenItsDeviceEnablesNothing) {
  Start();
  engine.recordingMessage = "Capture device unavailable: default";
  controller.button2_Click();
  RunWorker();
  controller.timer1_Tick();
  const ModeRow& buttons = controller.view().buttons;
  EXPECT_EQ(buttons.button2, (ButtonState{"Record", true}));
  EXPECT_FALSE(buttons.button3.enabled);
  EXPECT_FALSE(buttons.button5.enabled);
  EXPECT_EQ(Notice(), (StatusLine{"Capture device unavailable: default", StatusColour::Red}));

  engine.recordingMessage = "Volume: 85";
  controller.button2_Click();
  RunWorker();
  controller.timer1_Tick();
  EXPECT_TRUE(buttons.button3.enabled) << "a recording that worked";
}

// The microphone's entry: last while devices come and go, the choice staying on it; where no
// server can make it, not offered, and a saved choice of it follows the missing-device rules.
TEST_F(DeviceListsTest, TheMicrophoneIsTheLastOutputEntryWhereItCanBeMade) {
  test::FakeMicrophones microphones(engine);
  Start({}, microphones.Maker());
  EXPECT_EQ(Playback().entries, (Names{"default", "Speakers", kMicrophoneEntry}));
  EXPECT_EQ(Capture().entries, (Names{"default", "Desk Microphone"})) << "an output only";
  controller.SelectedIndexChanged(ListId::comboBox4, 2);
  EXPECT_EQ(Playback().selected, 2);
  EXPECT_EQ(controller.state().DeviceOutUsedIndex, 0) << "recordings and plays use the default";

  devices.Plug("Dock Speakers");
  controller.timer1_Tick();
  EXPECT_EQ(Playback().entries, (Names{"default", "Speakers", "Dock Speakers", kMicrophoneEntry}));
  EXPECT_EQ(Playback().selected, 3) << "the choice moves with it";
  devices.playback.pop_back();
  ++devices.generation;
  controller.timer1_Tick();
  EXPECT_EQ(Playback().entries, (Names{"default", "Speakers", kMicrophoneEntry}));
  EXPECT_EQ(Playback().selected, 2);
  EXPECT_EQ(SavedDevices()[1], std::string("OutputDevice=") + kMicrophoneEntry);

  // The next start selects it again where it is offered; elsewhere the default stands in.
  for (const bool offered : {true, false}) {
    SCOPED_TRACE(offered ? "offered" : "not offered");
    FakeEngine nextEngine;
    test::FakeMicrophones nextMicrophones(nextEngine);
    nextMicrophones.offered = offered;
    MainController next(nextEngine, dialogs, files.Location(), [](std::function<void()>) {});
    next.StartUp(devices.Lister(), nextMicrophones.Maker());
    const ChoiceList& list = next.view().lists.comboBox4;
    EXPECT_EQ(list.entries.back(), offered ? kMicrophoneEntry : "Speakers");
    EXPECT_EQ(list.selected, offered ? 2 : 0);
    EXPECT_EQ(next.state().Notice().text,
              offered ? ""
                      : std::string("\"") + kMicrophoneEntry +
                            "\" is not connected: playing uses the default until it is.");
  }
}

// A run on the microphone makes it in the start worker, before the engine's start, and plays
// into it in either mode; the microphone goes when the run ends, however it ends, and the
// engine's playback device is the chosen one again for what plays next.
TEST_F(DeviceListsTest, ARunOnTheMicrophoneMakesItAndDropsItHoweverItEnds) {
  using Calls = std::vector<std::string>;
  const std::string into = std::to_string(test::FakeMicrophones::kPlaybackDevice);
  const Calls blockStart = {"microphone made", "062 " + into, "003"};
  const Calls frameStart = {"microphone made", "frames 30 0 " + into};
  const Calls dropped = {"microphone dropped", "062 0"};
  struct Case {
    const char* what;
    bool lowLatency;
    std::function<void(MainController&, FakeEngine&)> end;
    Calls ended;  // the calls of the end
  };
  const Case cases[] = {
      {"stopped", false, [](MainController& c, FakeEngine&) { c.button1_Click(); }, {"004"}},
      {"stopped, frames", true, [](MainController& c, FakeEngine&) { c.button1_Click(); }, {"004"}},
      {"its device went away",
       false,
       [](MainController&, FakeEngine& e) { e.EndRealTimeByItself(); },
       {}},
      {"the window closed", true, [](MainController& c, FakeEngine&) { c.Close(); }, {"004"}},
  };
  test::FakeMicrophones microphones(engine);
  Start({}, microphones.Maker());
  controller.SelectedIndexChanged(ListId::comboBox4, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    controller.checkBox2_CheckedChanged(c.lowLatency);
    controller.button1_Click();
    engine.ClearCalls();
    RunWorker();
    EXPECT_EQ(engine.Calls(), c.lowLatency ? frameStart : blockStart);
    controller.timer1_Tick();
    EXPECT_EQ(controller.state().FVMode, RealTime);
    EXPECT_FALSE(engine.Called("microphone dropped")) << "there while the run is";
    engine.ClearCalls();
    c.end(controller, engine);
    controller.timer1_Tick();
    Calls expected = c.ended;
    expected.insert(expected.end(), dropped.begin(), dropped.end());
    EXPECT_EQ(engine.Calls(), expected);
    EXPECT_EQ(controller.state().FVMode, Idle);
  }
}

// A microphone that cannot be made ends the start: nothing starts, the notice says why, and
// the next start tries again.
TEST_F(DeviceListsTest, AMicrophoneThatCannotBeMadeEndsTheStartWithTheReason) {
  test::FakeMicrophones microphones(engine);
  microphones.refuses = true;
  Start({}, microphones.Maker());
  controller.SelectedIndexChanged(ListId::comboBox4, 2);
  for (const bool lowLatency : {false, true}) {
    SCOPED_TRACE(lowLatency ? "frames" : "blocks");
    controller.checkBox2_CheckedChanged(lowLatency);
    engine.ClearCalls();
    controller.button1_Click();
    RunWorker();
    EXPECT_FALSE(engine.Called("003"));
    EXPECT_FALSE(engine.Called("frames 30 0 0"));
    EXPECT_FALSE(engine.RealTimeRunning());
    EXPECT_EQ(controller.state().FVMode, Idle);
    controller.timer1_Tick();
    EXPECT_EQ(
        Notice(),
        (StatusLine{"Mimicbox Microphone could not be made: the sound server refused it (no such "
                    "module). Real-time imitation did not start.",
                    StatusColour::Red}));
    EXPECT_EQ(controller.view().buttons.button1, (ButtonState{"Start", true}));
  }
}

// Play and Replay do not make the microphone (it would be there for a moment only): the notice
// says where they play.
TEST_F(DeviceListsTest, PlaysWithTheMicrophoneChosenSayWhereTheyPlay) {
  test::FakeMicrophones microphones(engine);
  Start({}, microphones.Maker());
  engine.storeLength = 100;
  for (const int output : {1, 2}) {
    controller.SelectedIndexChanged(ListId::comboBox4, output);
    controller.button8_Click();
    RunWorker();
    controller.timer1_Tick();
    EXPECT_EQ(Notice().text,
              output == 2 ? "Mimicbox Microphone is there only during real-time imitation: this "
                            "plays on the output of the last recording or translation."
                          : "");
    EXPECT_FALSE(engine.Called("microphone made"));
  }
}

}  // namespace
}  // namespace quill
