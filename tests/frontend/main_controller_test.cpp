// The controller with a fake engine: start-up, loading, the handlers, the tick and the
// worker procedures. Workers are queued and run on demand, so each step is observable.
#include "frontend/core/main_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "mimicbox/mb_limits.h"
#include "mimicbox/mb_reports.h"

#include "tests/frontend/fakes.h"
#include "tests/frontend/frontend_files.h"

namespace quill {
namespace {

using test::FakeDialogs;
using test::FakeEngine;
using test::FrontendFiles;
using Calls = std::vector<std::string>;

// For the loading worker alone, which makes no microphone.
const MicrophoneMaker noMicrophones;
// Passed together with noMicrophones to each direct TVLoadProc call in this file.
MicrophoneSlot noSlot;

// Each test gets private program and data folders holding the default settings files, a fake
// engine, fake dialogs and a controller. The controller's worker runner only queues work in
// pending. Members are built in declaration order, so files exists before controller uses
// files.Location(), and files outlives the controller.
class MainControllerTest : public testing::Test {
 protected:
  // StartUp runs after every member is built. Its device lister returns capture_ for capture and
  // playback_ otherwise. The first test shows it already makes one engine call.
  MainControllerTest() { controller.StartUp([](bool capture) { return capture ? capture_ : playback_; }); }

  // Runs the queued worker procedures, oldest first.
  void RunWorkers() {
    // The work is moved out and erased before it runs. A worker that queues another one therefore
    // extends this same loop, and the new work runs in this call too.
    while (!pending.empty()) {
      auto work = std::move(pending.front());
      pending.erase(pending.begin());
      work();
    }
  }
  // A tick that starts the loading worker and lets it finish, then shows the idle state.
  void FinishLoading() {
    // As the loading test shows, the first tick queues the loading worker and a second tick is
    // needed to show the loaded buttons. The calls are then cleared so each test sees only its
    // own.
    controller.timer1_Tick();
    RunWorkers();
    controller.timer1_Tick();
    engine.ClearCalls();
  }
  const ModeRow& Buttons() { return controller.view().buttons; }
  std::string Status() { return controller.view().status.text; }

  // Static so that the capture-free lambda in the constructor can use the lists.
  static inline const std::vector<std::string> capture_ = {"Default", "Microphone (USB)"};
  static inline const std::vector<std::string> playback_ = {"Default"};
  FrontendFiles files{true};
  FakeEngine engine;
  FakeDialogs dialogs;
  std::vector<std::function<void()>> pending;
  // The runner only stores the work; nothing runs until RunWorkers.
  MainController controller{engine, dialogs, files.Location(), [this](std::function<void()> w) { pending.push_back(std::move(w)); }};
};

// Before any tick the engine has seen exactly one call, and both callbacks are registered.
// "Microphone (USB)" appears shortened, since its '(' is late enough. Every button is off while
// the lists stay usable.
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
  // Ticks while the worker is queued must not queue it again.
  ASSERT_EQ(pending.size(), 1u) << "the first tick starts the loading worker";
  controller.timer1_Tick();
  EXPECT_EQ(pending.size(), 1u) << "only once";
  EXPECT_EQ(Status(), "Please wait...");
  EXPECT_FALSE(Buttons().button2.enabled);

  // The status shows the description followed by "Please wait" once progress arrives from the
  // engine's callback.
  controller.state().SetDescription("Loading voice database... ");
  engine.progress(1, 3, MB_TAG_TV_HIGH_PASS);
  controller.timer1_Tick();
  EXPECT_EQ(Status(), "Loading voice database... Please wait");
  EXPECT_FALSE(Buttons().button2.enabled);

  // The device list reacts during loading and the choice is stored at once.
  controller.SelectedIndexChanged(ListId::comboBox3, 1);  // the lists work meanwhile
  EXPECT_EQ(controller.state().DeviceInUsedIndex, 1);

  // Once the worker has run, one tick enables the buttons. The slogan appears only on the tick
  // after that.
  RunWorkers();
  controller.timer1_Tick();
  EXPECT_TRUE(Buttons().button2.enabled);
  EXPECT_TRUE(Buttons().button1.enabled);
  controller.timer1_Tick();
  EXPECT_EQ(controller.view().status, (StatusLine{kSlogan, StatusColour::Black}));
}

// The target voice is looked for in the current directory, then in the program's data folder;
// the user hears where a new database goes, and why there is none when it cannot be made.
TEST_F(MainControllerTest, LoadingLoadsBuildsOrReportsTheMissingRecording) {
  namespace fs = std::filesystem;
  // Where the test puts the target voice: nowhere, in the program folder (the current directory),
  // or in the installed share/mimicbox folder beside it.
  enum Voice { kNowhere, kHere, kInstalled };
  struct Case {
    bool loads, readable, builds, stores;
    Voice voice;
    Calls calls;
    std::string lastDescription;
    bool loaded;
    std::string notice;  // its start
    StatusColour noticeColour;
    std::string box;     // the fatal box's text, empty for none
  };
  const std::string db = files.data() + "/Mimicbox/Harlow_v2.1.mbtv";
  // This folder is handed to the SettingsLocation below as the program's data folder, so it is the
  // second place the voice is looked for.
  const fs::path installed = files.program().parent_path() / "share/mimicbox";
  const std::string installedVoice = (installed / "VoiceToImitate.wav").string();
  // The start of the box shared by both unreadable cases; each case appends its own reason.
  const std::string fatal = "Fatal error: could not read 'VoiceToImitate.wav'. Make sure the file is in " +
                            installed.string() + " and has the format wav (uncompressed), 16-bit, mono, 44100 Hz.\n\n";
  // In the first row the database loads and nothing else runs. In the others the calls stop at the
  // step that failed: reading the voice, building, or storing. The voice is named relative to the
  // current directory when found there, and by its full path when installed. lastDescription is
  // the description the last step reached left behind.
  const Case cases[] = {
      {true, true, true, true, kNowhere, {"050", "002 " + db}, "Loading voice database... ", true, "", StatusColour::Black, ""},
      {false, true, true, true, kHere, {"050", "002 " + db, "093 VoiceToImitate.wav", "046", "020 " + db},
       "Saving created voice database... ", true, "The voice database (", StatusColour::Black, ""},
      {false, true, true, true, kInstalled, {"050", "002 " + db, "093 " + installedVoice, "046", "020 " + db},
       "Saving created voice database... ", true, "The voice database (", StatusColour::Black, ""},
      {false, true, true, false, kHere, {"050", "002 " + db, "093 VoiceToImitate.wav", "046", "020 " + db},
       "Saving created voice database... ", true, "The voice database could not be stored in ", StatusColour::Red, ""},
      {false, true, false, true, kHere, {"050", "002 " + db, "093 VoiceToImitate.wav", "046"},
       "Creating voice database... ", false, "No voice database: building it failed", StatusColour::Red, ""},
      {false, false, true, true, kNowhere, {"050", "002 " + db, "093 VoiceToImitate.wav"}, "Creating voice database... ",
       false, "No voice database: the target voice could not be read", StatusColour::Red,
       fatal + "It is in none of these folders: " + files.program().string() + ", " + installed.string() + "."},
      {false, false, true, true, kInstalled, {"050", "002 " + db, "093 " + installedVoice}, "Creating voice database... ",
       false, "No voice database", StatusColour::Red,
       fatal + "'" + installedVoice + "' is not a WAV file of that format."},
  };
  // Each case starts from an empty installed folder and no local voice.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls.back());
    fs::remove_all(installed);
    fs::create_directories(installed);
    fs::remove(files.program() / "VoiceToImitate.wav");
    if (c.voice != kNowhere) {
      const fs::path voice = c.voice == kHere ? files.program() / "VoiceToImitate.wav" : fs::path(installedVoice);
      // A 44-byte header plus one second of 16-bit mono at 44100 Hz, all zero bytes. The case's
      // readable flag is what the fake is told.
      mb::test::WriteBytes(voice.string(), std::vector<uint8_t>(44 + 2 * 44100));
    }
    // A fresh fake, dialogs and state for each case, so calls, boxes and flags do not carry over.
    FakeEngine fake;
    FakeDialogs boxes;
    ControllerState state;
    const SettingsLocation location(files.data(), {{installed.string()}, ""});
    fake.databaseLoads = c.loads;
    fake.targetReadable = c.readable;
    fake.buildSucceeds = c.builds;
    fake.writesSucceed = c.stores;
    // The worker runs directly on the test thread, without the controller.
    TVLoadProc({fake, state, boxes, location, db, noMicrophones, noSlot});
    EXPECT_EQ(fake.Calls(), c.calls);
    EXPECT_FALSE(state.SystemLoadingFlag);
    EXPECT_EQ(state.SystemDatabaseLoadedFlag, c.loaded);
    EXPECT_EQ(state.DatabaseProblem().empty(), c.loaded);
    // The changed status is the description followed by the message. Appending "x" shows which
    // description the worker left.
    state.SetMessage("x");
    EXPECT_EQ(state.TakeChangedStatus()->text, c.lastDescription + "x");
    EXPECT_TRUE(state.Notice().text.starts_with(c.notice)) << state.Notice().text;
    EXPECT_EQ(state.Notice().colour, c.noticeColour);
    if (c.box.empty()) {
      EXPECT_TRUE(boxes.Boxes().empty());
    } else {
      EXPECT_EQ(boxes.Boxes(), (std::vector<MessageBoxText>{{c.box, "Reading required file failed!", BoxIcon::Error}}));
    }
  }
}

TEST_F(MainControllerTest, ANewDatabaseIsAnnouncedWithItsSizeAndFolder) {
  const std::string db = files.data() + "/Mimicbox/Harlow_v2.1.mbtv";
  // A voice of the longest the engine reads makes the largest database.
  const std::filesystem::path voice = files.program() / "VoiceToImitate.wav";
  // resize_file lengthens the empty file to a 44-byte header plus MB_TV_READ_LIMIT 16-bit samples
  // without writing them.
  mb::test::WriteBytes(voice.string(), {});
  std::filesystem::resize_file(voice, 44 + 2 * int64_t{MB_TV_READ_LIMIT});  // sparse
  FakeEngine fake;
  FakeDialogs boxes;
  ControllerState state;
  const SettingsLocation location(files.data());
  fake.databaseLoads = false;
  // Keeps the fake's build waiting, so the notice can be read while the build is in progress.
  fake.holdBuild = true;
  // The worker blocks in the build, so it runs on its own thread.
  std::thread loading([&] {
    TVLoadProc({fake, state, boxes, location, db, noMicrophones, noSlot});
  });
  const testing::AssertionResult building =
      mb::test::WaitFor([&] { return fake.Called("046"); }, std::chrono::seconds(60), "the build to begin");
  // If the build never began, the worker is released and joined before the assertion ends the
  // test. Destroying a joinable std::thread would terminate the program.
  if (!building) fake.holdBuild = false, loading.join();
  ASSERT_TRUE(building);
  // The size and the folder are announced before the build. After the write the same figure is
  // reported as stored.
  EXPECT_EQ(state.Notice(), (StatusLine{"The voice database (693 MB) goes to " + files.data() + "/Mimicbox"}))
      << "said before it is built and written";
  fake.holdBuild = false;
  loading.join();
  EXPECT_EQ(state.Notice().text, "The voice database (693 MB) is stored in " + files.data() + "/Mimicbox");
}

TEST_F(MainControllerTest, TheHighQualityPathRecordsTranslatesPlaysAndSaves) {
  FinishLoading();
  EXPECT_FALSE(Buttons().button3.enabled) << "nothing recorded yet";
  // The second capture device is chosen before recording.
  controller.SelectedIndexChanged(ListId::comboBox3, 1);

  controller.button2_Click();
  // The mode changes within the click, before any worker or tick.
  EXPECT_EQ(controller.state().FVMode, Recording) << "set before the worker starts";
  controller.timer1_Tick();
  EXPECT_EQ(Buttons().button2, (ButtonState{"Stop", true}));
  EXPECT_FALSE(Buttons().listsEnabled);
  RunWorkers();
  EXPECT_EQ(engine.Calls(), (Calls{"051", "061 1", "062 0", "030"}));
  controller.timer1_Tick();
  // A volume of 85 % shows green; the real-time test shows 140 % in red.
  EXPECT_EQ(controller.view().status, (StatusLine{"Recording Volume: 85 %", StatusColour::Green}));
  EXPECT_EQ(Buttons().button3, (ButtonState{"Translate", true}));
  EXPECT_FALSE(Buttons().button5.enabled);

  engine.ClearCalls();
  // Entry 12 of the high-quality list is 25, and the translation call below carries it as "010
  // 25".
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
  // A second press while playing stops the playback.
  controller.button5_Click();
  RunWorkers();
  EXPECT_EQ(engine.Calls(), (Calls{"079", "013"}));

  engine.ClearCalls();
  // Each dialog answer is taken in turn; nullopt stands for a cancelled dialog.
  dialogs.savePaths = {std::nullopt};
  controller.button6_Click();
  EXPECT_EQ(engine.Calls(), Calls{}) << "a cancelled dialog writes nothing";
  EXPECT_TRUE(dialogs.Boxes().empty());
  const std::string saved = (files.program() / "b.wav").string();
  dialogs.savePaths = {saved};
  controller.button6_Click();
  EXPECT_EQ(dialogs.Boxes(),
            (std::vector<MessageBoxText>{{"File has been written.\n\n" + saved, "Saving successful", BoxIcon::Information}}));
  ASSERT_EQ(engine.Calls().size(), 1u);
  // The engine writes a ".mimicbox-" file in the chosen folder whose name ends like the target.
  // The final check finds the fake's bytes under the chosen name.
  EXPECT_TRUE(engine.Calls()[0].starts_with("075 " + (files.program() / ".mimicbox-").string())) << "written beside it";
  EXPECT_TRUE(engine.Calls()[0].ends_with("-b.wav")) << "under a name that ends like it";
  EXPECT_EQ(mb::test::ReadBytes(saved).size(), std::string("RIFF fake wave with samples").size());
}

// The user's file is never left partial, empty or half-replaced, no temporary file stays, and
// the box gives its fixed text "Error writing file !", then the file and the reason.
TEST_F(MainControllerTest, FailedSavesLeaveNothingBehindAndSayWhy) {
  namespace fs = std::filesystem;
  FinishLoading();
  const fs::path folder = files.program();
  // A directory named like a WAV file, so replacing it must fail after the sound is written.
  fs::create_directory(folder / "folder.wav");
  // Earlier contents that a failed save must leave untouched.
  FrontendFiles::Write((folder / "good.wav").string(), {"earlier take"});
  struct Case {
    fs::path path;
    bool engineWrites;
    std::string engineReason;
    std::string failure;
    bool recovered;
  } const cases[] = {
      {folder / "missing/out.wav", true, "", "could not create '" + (folder / "missing/out.wav").string() + "': No such file or directory", false},
      {"/dev/null", true, "", "could not replace '/dev/null': it is not a regular file", false},
      {folder / "empty.wav", false, "", "could not write '" + (folder / "empty.wav").string() + "': there is no sound to save", false},
      {folder / "good.wav", false, "", "could not write '" + (folder / "good.wav").string() + "': there is no sound to save", false},
      // The engine's reason, not the header it left behind, says why.
      {folder / "full.wav", false, "No space left on device", "could not write '" + (folder / "full.wav").string() + "': No space left on device", false},
      {folder / "folder.wav", true, "", "could not replace '" + (folder / "folder.wav").string() + "': Is a directory", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    engine.writesSucceed = c.engineWrites;
    engine.writeFailure = c.engineReason;
    dialogs.Clear();
    dialogs.savePaths = {c.path.string()};
    // The real-time store's save, which takes the same path as the result's save.
    controller.button9_Click();
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    const MessageBoxText box = dialogs.Boxes()[0];
    EXPECT_EQ(box.caption, "Saving failed");
    EXPECT_EQ(box.icon, BoxIcon::Warning);
    EXPECT_TRUE(box.text.starts_with("Error writing file !\n\n" + c.failure)) << box.text;
    const size_t kept = box.text.find("The sound was kept in " + files.data() + "/Mimicbox/recovered/folder-");
    EXPECT_EQ(kept != std::string::npos, c.recovered) << box.text;
    if (c.recovered) {
      // The offset 22 skips "The sound was kept in ". The extra one character dropped at the end
      // is whatever follows the path.
      const std::string recovery = box.text.substr(kept + 22, box.text.size() - kept - 23);
      EXPECT_TRUE(recovery.ends_with(".wav")) << recovery;
      EXPECT_EQ(mb::test::ReadBytes(recovery).size(), std::string("RIFF fake wave with samples").size());
    }
  }
  // After all the failures, no failed target exists and good.wav is unchanged. No ".mimicbox-"
  // file is left in the folder either.
  EXPECT_FALSE(fs::exists(folder / "empty.wav"));
  EXPECT_FALSE(fs::exists(folder / "full.wav"));
  EXPECT_EQ(FrontendFiles::Lines((folder / "good.wav").string()), std::vector<std::string>{"earlier take"});
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".mimicbox-")) << entry.path();
  }
}

// What an operation leaves is said: the time recorded and a full recording, a translation that
// ended or was cancelled (its partial result replaces the previous one), and what plays.
TEST_F(MainControllerTest, TheNoticeAndStatusSayWhatAnOperationDidAndLeft) {
  FinishLoading();
  // One block short of the recording limit. A report reaching it counts as a recording stopped at
  // its limit.
  const int32_t last = MB_SV_RECORD_LIMIT - MB_BLOCK_SAMPLES;
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> reports;
    std::string notice;
  } const recordings[] = {
      {{{0, last}, {32 * MB_BLOCK_SAMPLES, last}}, "Recorded: 12 s of at most 116 s"},
      {{{last - MB_BLOCK_SAMPLES, last}, {last, last}}, "Recording stopped at its limit of 116 s"},
  };
  for (const Case& c : recordings) {
    SCOPED_TRACE(c.notice);
    engine.recordReports = c.reports;
    controller.button2_Click();
    RunWorkers();
    controller.timer1_Tick();
    EXPECT_EQ(controller.view().notice, StatusLine{c.notice});
  }

  // The first translation runs to its end. The next one is started and cancelled before its worker
  // runs.
  controller.button3_Click();
  RunWorkers();
  controller.timer1_Tick();
  EXPECT_EQ(controller.view().notice, StatusLine{"Translation finished"});
  controller.button3_Click();
  controller.button3_Click();  // Cancel, before the engine's 37 %
  RunWorkers();
  controller.timer1_Tick();
  EXPECT_EQ(controller.view().notice,
            StatusLine{"Translation stopped at 37 %: the part translated so far can be played and saved"});
  EXPECT_TRUE(Buttons().button5.enabled);

  controller.button5_Click();
  RunWorkers();  // the fake reports 15 % of the result played
  // The fake's playing worker has already returned, so the mode is set by hand for the tick to
  // show the playing status.
  controller.state().FVMode = PlayingResult;  // as while it plays
  controller.timer1_Tick();
  EXPECT_EQ(Status(), "Playing... 15 %");
  controller.state().FVMode = Idle;
}

// Closing asks about each sound made since its last successful save, and only then.
TEST_F(MainControllerTest, ClosingAsksAboutSoundNotSaved) {
  // Each row says what was made before closing, the answers and save paths the dialogs give, and
  // whether the engine's writes succeed. It also gives the questions expected, whether the window
  // closes, and the engine calls made by the close. In "both" the translation is discarded and the
  // store is saved.
  const std::string result = "Save the translation before closing?";
  const std::string store = "Save the real-time recording before closing?";
  enum Made { kNothing, kTranslation, kTranslationSaved, kStore, kRealTimeRunning, kBoth };
  struct Case {
    const char* name;
    Made made;
    std::vector<CloseAnswer> answers;
    std::vector<std::optional<std::string>> savePaths;  // "ok" is a good path
    bool writes;
    Calls questions;
    bool closes;
    Calls writeCalls;  // the engine's calls from the close, their first three letters
  } const cases[] = {
      {"nothing made", kNothing, {}, {}, true, {}, true, {}},
      {"saved already", kTranslationSaved, {}, {}, true, {}, true, {}},
      {"discarded", kTranslation, {CloseAnswer::Discard}, {}, true, {result}, true, {}},
      {"cancelled", kTranslation, {CloseAnswer::Cancel}, {}, true, {result}, false, {}},
      {"saved", kTranslation, {CloseAnswer::Save}, {"ok"}, true, {result}, true, {"075"}},
      {"save dialog cancelled", kTranslation, {CloseAnswer::Save}, {std::nullopt}, true, {result}, false, {}},
      {"save failed", kTranslation, {CloseAnswer::Save}, {"ok"}, false, {result}, false, {"075"}},
      {"store discarded", kStore, {CloseAnswer::Discard}, {}, true, {store}, true, {}},
      {"running, saved", kRealTimeRunning, {CloseAnswer::Save}, {"ok"}, true, {store}, true, {"004", "077"}},
      {"both", kBoth, {CloseAnswer::Discard, CloseAnswer::Save}, {"ok"}, true, {result, store}, true, {"077"}},
  };
  FinishLoading();
  const std::string ok = (files.program() / "kept.wav").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEngine fake;
    FakeDialogs asked;
    // This runner runs each worker at once, so every click completes before it returns.
    MainController closing(fake, asked, files.Location(), [](std::function<void()> work) { work(); });
    closing.StartUp([](bool) { return std::vector<std::string>{"Default"}; });
    // The loading worker runs inside this tick.
    closing.timer1_Tick();  // loads at once
    closing.state().SystemOnceRecordedFlag = true;
    if (c.made == kTranslation || c.made == kTranslationSaved || c.made == kBoth) closing.button3_Click();
    if (c.made == kTranslationSaved) {
      asked.savePaths = {ok};
      closing.button6_Click();
    }
    if (c.made == kStore || c.made == kRealTimeRunning || c.made == kBoth) {
      // The first press starts real time. storeLength makes the store non-empty. The second press
      // stops it, except in the case that keeps it running until the close.
      closing.button1_Click();
      fake.storeLength = 44100;
      if (c.made != kRealTimeRunning) closing.button1_Click();
    }
    fake.ClearCalls();
    asked.Clear();
    fake.writesSucceed = c.writes;
    // Answers are used in the order the questions come.
    asked.closeAnswers = {c.answers.begin(), c.answers.end()};
    // Each "ok" becomes the same good path.
    for (const auto& path : c.savePaths) asked.savePaths.push_back(path ? std::optional(ok) : std::nullopt);
    EXPECT_EQ(closing.CloseRequested(), c.closes);
    EXPECT_EQ(asked.Questions(), c.questions);
    Calls writes;
    for (const std::string& call : fake.Calls()) writes.push_back(call.substr(0, 3));
    EXPECT_EQ(writes, c.writeCalls);
    // The GUI settings are written only when the close goes ahead. The file is removed afterwards
    // so the next case checks afresh.
    EXPECT_EQ(std::filesystem::exists(files.User("Harlow_MB_Settings.txt")), c.closes) << "settings saved on close";
    // Whatever the answer, the mode ends idle; a running real-time store is stopped by the close
    // first.
    EXPECT_EQ(closing.state().FVMode, Idle);
    std::filesystem::remove(files.User("Harlow_MB_Settings.txt"));
  }
}

// The dialog offers the last name again, but in the last folder where a save worked.
TEST_F(MainControllerTest, AFailedSaveIsOfferedAgainInTheLastFolderThatWorked) {
  namespace fs = std::filesystem;
  FinishLoading();
  const fs::path good = files.program(), bad = files.program() / "missing";
  const std::string firstTry = (bad / "a.wav").string();
  // Four saves: one in a missing folder, one in a good folder, another in the missing folder, and
  // a cancel.
  dialogs.savePaths = {firstTry, (good / "b.wav").string(), (bad / "c.wav").string(), std::nullopt};
  for (int i = 0; i < 4; ++i) controller.button9_Click();
  // The first suggestion is empty. After the failure with no working folder yet, only the name
  // "a.wav" is offered. After a success the full good path is offered. After the next failure,
  // "c.wav" is offered in the good folder.
  EXPECT_EQ(dialogs.Suggestions(), (Calls{"", "a.wav", (good / "b.wav").string(), (good / "c.wav").string()}));
  // The cancelled fourth save shows no box.
  EXPECT_EQ(dialogs.Captions(), (Calls{"Saving failed", "Saving successful", "Saving failed"}));
}

TEST_F(MainControllerTest, ASecondPressBeforeTheWorkerRunsStopsInsteadOfStartingAgain) {
  FinishLoading();
  controller.button2_Click();
  controller.button2_Click();
  EXPECT_EQ(pending.size(), 1u);
  // The second press stops the recording at once, while its worker is still queued.
  EXPECT_EQ(engine.Calls(), (Calls{"051", "031"}));
  RunWorkers();
  controller.button3_Click();
  controller.button3_Click();
  EXPECT_EQ(pending.size(), 1u);
  EXPECT_EQ(engine.Calls().back(), "040");
  // Drops the queued translation worker without running it.
  pending.clear();
}

// Between a press and the next tick the other buttons still look enabled; a press on any of
// them must not start a second operation on the same devices.
TEST_F(MainControllerTest, WhileAnOperationRunsNoOtherButtonStartsOne) {
  // Each press names its handler and the mode it enters.
  struct Press {
    const char* name;
    void (MainController::*click)();
    int32_t mode;
  } const presses[] = {
      {"Record", &MainController::button2_Click, Recording},
      {"Translate", &MainController::button3_Click, Translating},
      {"Play", &MainController::button5_Click, PlayingResult},
      {"Replay", &MainController::button8_Click, ReplayingRealTime},
      {"real-time Start", &MainController::button1_Click, StartingRealTime},
  };
  FinishLoading();
  controller.state().SystemOnceRecordedFlag = true;
  controller.state().SystemOnceCalcFlag = true;
  engine.storeLength = 44100;
  // Every ordered pair of distinct presses: the first starts an operation, the second comes before
  // any tick.
  for (const Press& first : presses) {
    for (const Press& second : presses) {
      if (&first == &second) continue;
      SCOPED_TRACE(std::string(first.name) + ", then " + second.name);
      (controller.*first.click)();
      // The buttons match the state table's row for the first mode at once, without a tick.
      EXPECT_EQ(Buttons(), *StateTableRow(first.mode, true, true, false)) << "the buttons follow at once";
      const size_t workers = pending.size();
      engine.ClearCalls();
      (controller.*second.click)();
      // The second press queues nothing, calls nothing and leaves the mode alone.
      EXPECT_EQ(pending.size(), workers);
      EXPECT_EQ(engine.Calls(), Calls{});
      EXPECT_EQ(controller.state().FVMode, first.mode);
      RunWorkers();
      // A real-time run does not end with its worker; pressing Start again stops it before the
      // next pair.
      if (first.mode == StartingRealTime) controller.button1_Click();
    }
  }
}

// Without a database the engine would turn every record into nothing and report success.
TEST_F(MainControllerTest, WithoutADatabaseTranslateAndRealTimeRefuseAndSayWhatIsMissing) {
  // Both flags are off, so loading fails with the unreadable-voice problem and no database is
  // loaded.
  engine.databaseLoads = false;
  engine.targetReadable = false;
  FinishLoading();
  dialogs.Clear();
  controller.state().SystemOnceRecordedFlag = true;
  controller.timer1_Tick();
  EXPECT_TRUE(Buttons().button3.enabled) << "the layout stays as ever: Translate is enabled";
  EXPECT_EQ(controller.view().notice, (StatusLine{"No voice database: the target voice could not be read", StatusColour::Red}));
  // Each refused press names its own operation in the box.
  const std::pair<void (MainController::*)(), std::string> presses[] = {
      {&MainController::button3_Click, "Translating"}, {&MainController::button1_Click, "Real-time imitation"}};
  for (const auto& [press, operation] : presses) {
    SCOPED_TRACE(operation);
    dialogs.Clear();
    (controller.*press)();
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(engine.Calls(), Calls{});
    EXPECT_EQ(controller.state().FVMode, Idle);
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    const MessageBoxText box = dialogs.Boxes()[0];
    EXPECT_EQ(box.caption, "No voice database");
    EXPECT_EQ(box.icon, BoxIcon::Warning);
    // The box says what is missing, where the voice was looked for, how to supply it, and the
    // command that builds a database.
    for (const std::string& part :
         {operation + " needs the voice database, and none is loaded. The target voice 'VoiceToImitate.wav' could "
                      "not be read. It is in none of these folders: " + files.program().string(),
          "put the target voice 'VoiceToImitate.wav' (uncompressed WAV, 16-bit, mono, 44100 Hz) in one of these "
          "folders: " + files.program().string(),
          std::string("mimicbox build-db --voice FILE")}) {
      EXPECT_NE(box.text.find(part), std::string::npos) << part << "\nin: " << box.text;
    }
  }
  // With no translation made, play and save stay off.
  controller.timer1_Tick();
  EXPECT_FALSE(Buttons().button5.enabled) << "nothing to play";
  EXPECT_FALSE(Buttons().button6.enabled);
}

// The engine ends an operation whose device went away and says which; a real-time run ends by
// itself, and only the tick can see it.
TEST_F(MainControllerTest, AnOperationWhoseDeviceWentAwayReturnsToIdleNamingTheDevice) {
  FinishLoading();
  controller.button1_Click();
  RunWorkers();
  controller.timer1_Tick();
  // The engine's message names the lost device before the run ends.
  engine.message("Capture device lost: USB Headset");
  // The fake ends the run by itself; only the next tick notices it.
  engine.EndRealTimeByItself();
  controller.timer1_Tick();
  EXPECT_EQ(controller.state().FVMode, Idle);
  EXPECT_EQ(Buttons().button1, (ButtonState{"Start", true}));
  EXPECT_TRUE(Buttons().button8.enabled) << "what was stored can be replayed";
  EXPECT_EQ(controller.view().notice, (StatusLine{"Capture device lost: USB Headset", StatusColour::Red}));

  // A new recording clears the notice on the next tick.
  controller.button2_Click();  // a new recording clears the notice
  controller.timer1_Tick();
  EXPECT_EQ(controller.view().notice, StatusLine{});
  // This time the message comes while the recording worker is still queued; running it ends the
  // recording.
  engine.message("Capture device lost: USB Headset");
  RunWorkers();  // the recording has ended
  controller.timer1_Tick();
  EXPECT_EQ(Buttons().button2, (ButtonState{"Record", true}));
  EXPECT_EQ(controller.view().notice, (StatusLine{"Capture device lost: USB Headset", StatusColour::Red}));
}

// A dropped file becomes the recording, and the notice says what it is (the decoding itself is
// the client layer's, tested with the real engine in the window's engine tests).
TEST_F(MainControllerTest, ADroppedFileBecomesTheRecording) {
  FinishLoading();
  const std::string folder = files.program().string();
  struct Case {
    mb::client::RecordingFromFile recording;
    Calls calls;
    std::string notice;  // or the box's detail
  } const cases[] = {
      {{true, "", 2.0, 2.0, false}, {"file " + folder + "/a.flac", "006", "051"}, "Recording: a.flac (2.0 s)"},
      {{true, "", 116.1, 300.0, true}, {"file " + folder + "/a.flac", "006", "051"},
       "Recording: the first 116.1 s of a.flac (300.0 s long; the most a recording holds)"},
      {{false, "cannot read " + folder + "/a.flac: not a sound file"}, {"file " + folder + "/a.flac"},
       "The dropped file cannot be used as the recording.\n\ncannot read " + folder + "/a.flac: not a sound file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    // Cleared so that whether Translate is enabled depends on the drop alone.
    controller.state().SystemOnceRecordedFlag = false;
    // A notice to show that a failed drop leaves the earlier one in place.
    controller.state().SetNotice("before");
    controller.timer1_Tick();
    engine.ClearCalls();
    dialogs.Clear();
    engine.fileRecording = c.recording;
    controller.FileDropped(folder + "/a.flac");
    EXPECT_EQ(engine.Calls(), c.calls);
    // Translate is enabled at once, without a tick, only when the file was used.
    EXPECT_EQ(Buttons().button3.enabled, c.recording.used) << "Translate at once";
    if (c.recording.used) {
      EXPECT_EQ(controller.state().Notice(), StatusLine{c.notice});
      EXPECT_TRUE(dialogs.Boxes().empty());
    } else {
      EXPECT_EQ(controller.state().Notice().text, "before") << "the recording stays";
      EXPECT_EQ(dialogs.Boxes(), (std::vector<MessageBoxText>{{c.notice, "Using the dropped file failed", BoxIcon::Warning}}));
    }
  }
  engine.fileRecording = {true, "", 2.0, 2.0, false};
  controller.FileDropped(folder + "/a.flac");
  controller.button3_Click();  // translates the dropped recording
  RunWorkers();
  EXPECT_EQ(engine.Calls().back(), "011");
  // While recording, drops are refused and FileDropped makes no engine call. The recording worker
  // is then run to end it.
  controller.button2_Click();
  EXPECT_FALSE(controller.AcceptsDrop()) << "not while recording";
  engine.ClearCalls();
  controller.FileDropped(folder + "/a.flac");
  EXPECT_EQ(engine.Calls(), Calls{});
  RunWorkers();
}

TEST_F(MainControllerTest, StoppedOperationsStillEnableWhatDependsOnThem) {
  FinishLoading();
  controller.state().SystemOnceRecordedFlag = false;
  controller.button3_Click();  // translating a recording stopped at once still counts
  RunWorkers();
  // After the stopped translation, play and save are enabled.
  controller.timer1_Tick();
  EXPECT_TRUE(Buttons().button5.enabled);
  EXPECT_TRUE(Buttons().button6.enabled);
}

// The start waits for the devices to open: it runs on a worker, in a mode of its own.
TEST_F(MainControllerTest, RealTimeStartsOnAWorkerStopsOnTheWindowThreadAndEnablesTheStore) {
  FinishLoading();
  EXPECT_FALSE(Buttons().button8.enabled);
  EXPECT_FALSE(Buttons().button9.enabled);
  // Entry 23 of the real-time list is 200, which the start carries as "010 200".
  controller.SelectedIndexChanged(ListId::comboBox1, 23);
  controller.button1_Click();
  // The options and the quality go to the engine within the click. The start call itself comes
  // only from the worker.
  EXPECT_EQ(engine.Calls(), (Calls{"gate off", "monitor off", "061 0", "062 0", "010 200"}));
  EXPECT_EQ(controller.state().FVMode, StartingRealTime);
  // Stop is shown but disabled while the devices open.
  EXPECT_EQ(Buttons().button1, (ButtonState{"Stop", false}));
  RunWorkers();
  EXPECT_EQ(engine.Calls(), (Calls{"gate off", "monitor off", "061 0", "062 0", "010 200", "003"}));
  EXPECT_EQ(controller.state().FVMode, RealTime);
  EXPECT_EQ(controller.state().FVRealTimeQuality, 200);
  controller.timer1_Tick();
  EXPECT_EQ(Buttons().button1, (ButtonState{"Stop", true}));
  EXPECT_FALSE(Buttons().button2.enabled);

  // Real-time status comes from the volume message, not from progress.
  engine.progress(50, 100, MB_TAG_FV_CALCULATE);  // ignored in real time
  engine.message("Volume: 140");
  controller.timer1_Tick();
  EXPECT_EQ(controller.view().status, (StatusLine{"Recording Volume: 140 %", StatusColour::Red}));

  engine.ClearCalls();
  // The stop runs within the click, with no worker, and returns to idle at once.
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
  // Replay stops when pressed again, and its worker's calls follow.
  EXPECT_EQ(engine.Calls(), (Calls{"079", "078"}));
  controller.timer1_Tick();
  EXPECT_TRUE(Buttons().button8.enabled) << "stays enabled in idle";

  engine.ClearCalls();
  dialogs.savePaths = {std::string(files.program() / "rt.wav")};
  controller.button9_Click();
  ASSERT_EQ(engine.Calls().size(), 1u);
  EXPECT_TRUE(engine.Calls()[0].starts_with("077 ")) << "the real-time store";
  EXPECT_TRUE(std::filesystem::exists(files.program() / "rt.wav"));
  EXPECT_EQ(dialogs.Captions(), (Calls{"Saving successful"}));
}

// Low latency starts the frame mode, which takes the devices and the quality itself; unticked,
// the block mode's calls stay as they were. Stop, replay and save follow alike.
TEST_F(MainControllerTest, LowLatencyStartsTheFrameModeWithTheChosenQualityAndDevices) {
  // Ticked, the frame start carries the quality 200 and the device numbers chosen above. The block
  // mode's device and quality calls are not made.
  struct Case {
    bool lowLatency;
    Calls atClick;
    Calls started;
  };
  const Case cases[] = {
      {false,
       {"gate off", "monitor off", "061 1", "062 0", "010 200"},
       {"gate off", "monitor off", "061 1", "062 0", "010 200", "003"}},
      {true, {"gate off", "monitor off"}, {"gate off", "monitor off", "frames 200 1 0"}},
  };
  FinishLoading();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lowLatency ? "ticked" : "unticked");
    controller.SelectedIndexChanged(ListId::comboBox3, 1);
    controller.SelectedIndexChanged(ListId::comboBox1, 23);
    controller.checkBox2_CheckedChanged(c.lowLatency);
    engine.ClearCalls();
    controller.button1_Click();
    EXPECT_EQ(engine.Calls(), c.atClick);
    EXPECT_FALSE(Buttons().listsEnabled) << "the box and the lists are off while it starts";
    RunWorkers();
    EXPECT_EQ(engine.Calls(), c.started);
    controller.timer1_Tick();
    EXPECT_EQ(Buttons().button1, (ButtonState{"Stop", true}));
    EXPECT_FALSE(Buttons().listsEnabled) << "and while it runs";
    engine.ClearCalls();
    controller.button1_Click();
    controller.timer1_Tick();
    EXPECT_TRUE(Buttons().listsEnabled);
    controller.button8_Click();
    RunWorkers();
    dialogs.savePaths = {std::string(files.program() / "rt.wav")};
    controller.button9_Click();
    const Calls after = engine.Calls();
    // In either mode, stop, replay and save each make exactly one call.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], "004");
    EXPECT_EQ(after[1], "078");
    EXPECT_TRUE(after[2].starts_with("077 "));
  }
}

// During a run the status line adds the delay and, once any came late, the late blocks (or the
// frames dropped and skipped), read on the tick; a reading the clocks cannot give keeps the last.
TEST_F(MainControllerTest, RealTimeShowsItsDelayAndWhatCameLate) {
  using Readout = mb::client::RealTimeReadout;
  struct Case {
    const char* what;
    bool lowLatency;
    std::vector<Readout> readings;  // one per tick
    std::string status;
  };
  // The cases fix the rules. The delay is rounded to two decimals (0.4449 shows 0.44, 0.107 shows
  // 0.11). Dropped and skipped frames are added (9 + 3 gives 12). One item takes the singular. An
  // empty reading before any measurement shows no delay, and a later empty reading keeps the last
  // one shown.
  const Case cases[] = {
      {"no late block", false, {{0.4449, 0}}, "Recording Volume: 85 %   delay 0.44 s"},
      {"some late blocks", false, {{0.52, 3}}, "Recording Volume: 85 %   delay 0.52 s   3 late blocks"},
      {"not measured yet: the last run's is forgotten", false, {{}}, "Recording Volume: 85 %"},
      {"one late block", false, {{0.6, 1}}, "Recording Volume: 85 %   delay 0.60 s   1 late block"},
      {"the clocks stop telling", false, {{0.45, 2}, {}}, "Recording Volume: 85 %   delay 0.45 s   2 late blocks"},
      {"frames, none lost", true, {{0.107, 4, 0, 0}}, "Recording Volume: 85 %   delay 0.11 s"},
      {"frames dropped and skipped", true, {{0.11, 0, 9, 3}}, "Recording Volume: 85 %   delay 0.11 s   12 frames dropped"},
      {"one frame dropped", true, {{0.11, 0, 1, 0}}, "Recording Volume: 85 %   delay 0.11 s   1 frame dropped"},
  };
  FinishLoading();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before each run, so an earlier run's reading cannot show.
    engine.SetReadout({});
    controller.checkBox2_CheckedChanged(c.lowLatency);
    controller.button1_Click();
    RunWorkers();
    controller.timer1_Tick();
    engine.message("Volume: 85");
    for (const Readout& reading : c.readings) {
      engine.SetReadout(reading);
      controller.timer1_Tick();
    }
    EXPECT_EQ(Status(), c.status);
    controller.button1_Click();
    controller.timer1_Tick();
    // The first tick after the stop still shows the volume, without the delay; the next one shows
    // the slogan.
    EXPECT_EQ(Status(), "Recording Volume: 85 %") << "the run has ended";
    controller.timer1_Tick();
    EXPECT_EQ(Status(), kSlogan);
  }
}

TEST_F(MainControllerTest, LowLatencyIsSavedAtCloseAndLoadedAtStartUp) {
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked);
    controller.checkBox2_CheckedChanged(ticked);
    controller.Close();
    // The fifth line of the GUI settings holds the box.
    EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt"))[4],
              ticked ? "LowLatency=1" : "LowLatency=0");
    // A new controller over the same files; its runner drops every worker.
    MainController next(engine, dialogs, files.Location(), [](std::function<void()>) {});
    next.StartUp([](bool) { return std::vector<std::string>{"Default"}; });
    EXPECT_EQ(next.view().lowLatency, ticked);
  }
  // A settings file without a LowLatency line leaves the box unticked.
  FrontendFiles::Write(files.User("Harlow_MB_Settings.txt"), {"InputDevice=Default", "RTCalcQuality=30"});
  MainController older(engine, dialogs, files.Location(), [](std::function<void()>) {});
  older.StartUp([](bool) { return std::vector<std::string>{"Default"}; });
  EXPECT_FALSE(older.view().lowLatency) << "a file from before the box";
}

TEST_F(MainControllerTest, ASaveNameTheEngineCannotTakeIsReportedAsSuch) {
  FinishLoading();
  // 1024 letters exceed the 1023 UTF-16 units the box names.
  const std::string tooLong = (files.program() / std::string(1024, 'a')).string();
  // Both save buttons refuse the same name before reaching the engine.
  for (void (MainController::*save)() : {&MainController::button6_Click, &MainController::button9_Click}) {
    dialogs.Clear();
    dialogs.savePaths = {tooLong};
    (controller.*save)();
    EXPECT_EQ(dialogs.Boxes(),
              (std::vector<MessageBoxText>{{"Error writing file !\n\nThe file name cannot be used: it is longer than "
                                            "1023 UTF-16 code units.",
                                            "Saving failed", BoxIcon::Warning}}));
  }
  EXPECT_EQ(engine.Calls(), Calls{}) << "nothing is handed to the engine";
}

TEST_F(MainControllerTest, TheStartDecisionAsksTheEngine) {
  FinishLoading();
  // The engine reports a run although the mode is idle, so Start stops it instead of starting.
  engine.StartRealTime();  // running although the mode says idle
  engine.ClearCalls();
  controller.button1_Click();
  EXPECT_EQ(engine.Calls(), (Calls{"004"}));
}

TEST_F(MainControllerTest, AnUnknownModeLeavesTheControlsAlone) {
  FinishLoading();
  const ModeRow before = Buttons();
  // A mode that no state-table row matches; the tick leaves the view as it was.
  controller.state().FVMode = 9;
  controller.timer1_Tick();
  EXPECT_EQ(Buttons(), before);
}

TEST_F(MainControllerTest, ANoSelectionEventKeepsTheDeviceNumber) {
  controller.SelectedIndexChanged(ListId::comboBox4, 0);
  controller.SelectedIndexChanged(ListId::comboBox3, 1);
  // An index of -1 is no selection and keeps device 1.
  controller.SelectedIndexChanged(ListId::comboBox3, -1);
  EXPECT_EQ(controller.state().DeviceInUsedIndex, 1);
}

TEST_F(MainControllerTest, ClosingSavesProfileLastProfileAndGuiSettings) {
  // Slider 2 set to 8 lands on the second line of profile 1, the checked profile, as eq_value_1=8.
  controller.equaliser().trackBar_Scroll(2, 8);
  controller.Close();
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_EQProfile1.txt"))[1], "eq_value_1=8");
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_EQSettings.txt")), (Calls{"eq_profile_last=1"}));
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt")),
            (Calls{"InputDevice=Default", "OutputDevice=Default", "HQCalcQuality=10",
                   "RTCalcQuality=30", "LowLatency=0", "MonitorDevice=", "MonitorVolume=100",
                   "NoiseGate=0", "GateThreshold=-45"}));
}

TEST_F(MainControllerTest, EverySaveAtCloseRunsAndReportsItsOwnFailure) {
  dialogs.Clear();
  for (const char* name : {"Harlow_EQProfile1.txt", "Harlow_EQSettings.txt", "Harlow_MB_Settings.txt"}) {
    std::filesystem::remove(files.User(name));
    // A directory with the file's name blocks each save.
    std::filesystem::create_directory(files.User(name));  // in the way of the file
  }
  controller.Close();
  // All three saves are still tried, in this order, each with its own box.
  EXPECT_EQ(dialogs.Captions(), (Calls{"Saving EQ profile failed", "Saving EQ settings failed", "Saving GUI settings failed"}));
}

// The live options as the dialog edits them (values clamped to their ranges, the monitor on a
// playback device by name) reach the engine before the start in either mode; they are saved at
// close and come back at the next start.
TEST_F(MainControllerTest, LiveOptionsReachTheEngineBeforeEveryStartAndAreKept) {
  struct Case {
    const char* what;
    std::function<void(LiveOptionsEditor&)> edit;
    Calls applied;
  };
  // Monitor entry 1 is "Default", playback device 0, because "None" comes first. The out-of-range
  // case clamps -120 to -90 and 250 to 200. The cancelled case never calls LiveOptionsChosen, so
  // the previous case's off settings stay.
  const Case cases[] = {
      {"gate, monitor on the default",
       [](LiveOptionsEditor& e) {
         e.GateChecked(true);
         e.ThresholdChanged(-45);
         e.MonitorChosen(1);
         e.VolumeChanged(80);
       },
       {"gate -45", "monitor 0 80"}},
      {"out of range: clamped",
       [](LiveOptionsEditor& e) {
         e.ThresholdChanged(-120);
         e.VolumeChanged(250);
       },
       {"gate -90", "monitor 0 200"}},
      {"both off",
       [](LiveOptionsEditor& e) { e.GateChecked(false), e.MonitorChosen(0); },
       {"gate off", "monitor off"}},
      {"cancelled: nothing changes", nullptr, {"gate off", "monitor off"}},
  };
  FinishLoading();
  for (const bool lowLatency : {false, true}) {
    controller.checkBox2_CheckedChanged(lowLatency);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (lowLatency ? ", frames" : ", blocks"));
      LiveOptionsEditor editor = controller.EditLiveOptions();
      if (c.edit) {
        c.edit(editor);
        controller.LiveOptionsChosen(editor);
      }
      engine.ClearCalls();
      controller.button1_Click();
      RunWorkers();
      const Calls calls = engine.Calls();
      ASSERT_GE(calls.size(), 3u);
      // The gate and the monitor are the first two calls of every start.
      EXPECT_EQ(Calls(calls.begin(), calls.begin() + 2), c.applied);
      // The frame start carries the default quality 30 and devices 0.
      EXPECT_EQ(calls.back(), lowLatency ? "frames 30 0 0" : "003") << "then the start";
      // Stops the run before the next case.
      controller.button1_Click();
    }
  }

  // Options chosen just before the close must come back at the next start.
  LiveOptionsEditor editor = controller.EditLiveOptions();
  editor.MonitorChosen(1);
  editor.VolumeChanged(120);
  editor.GateChecked(true);
  editor.ThresholdChanged(-30);
  controller.LiveOptionsChosen(editor);
  controller.Close();
  MainController next(engine, dialogs, files.Location(), [](std::function<void()>) {});
  next.StartUp([](bool capture) { return capture ? capture_ : playback_; });
  const LiveOptionsEditor loaded = next.EditLiveOptions();
  EXPECT_EQ(loaded.options(), (LiveOptions{true, 120, true, -30}));
  EXPECT_EQ(loaded.MonitorList().entries, (Calls{"None", "Default"}));
  EXPECT_EQ(loaded.MonitorList().selected, 1);
}

// A monitor device that is not connected is off (shown as "None") but kept, and plays again
// once it is listed; the volume and the threshold are enabled only with their option.
TEST_F(MainControllerTest, LiveOptionsKeepAMonitorDeviceThatIsNotConnected) {
  // The saved monitor device is not in the playback list given below.
  FrontendFiles::Write(files.User("Harlow_MB_Settings.txt"),
                       {"MonitorDevice=USB Headset", "MonitorVolume=90"});
  std::vector<std::string> playback = {"Default"};
  uint64_t generation = 0;
  MainController next(engine, dialogs, files.Location(),
                      [this](std::function<void()> w) { pending.push_back(std::move(w)); });
  // The playback list is captured by reference and the generation is a counter, so the test can
  // add a device later and say the list changed.
  next.StartUp(DeviceLister([&](bool capture) { return capture ? capture_ : playback; },
                            [](bool) { return std::string(); }, [&] { return generation; }));
  next.timer1_Tick();
  RunWorkers();
  next.timer1_Tick();
  // The missing device shows as "None", yet the volume stays enabled because the choice is kept.
  EXPECT_EQ(next.EditLiveOptions().MonitorList().selected, 0);
  EXPECT_TRUE(next.EditLiveOptions().VolumeEnabled()) << "still chosen";
  EXPECT_FALSE(next.EditLiveOptions().ThresholdEnabled());
  engine.ClearCalls();
  next.button1_Click();
  // The start turns the monitor off and says which device is missing.
  EXPECT_TRUE(engine.Called("monitor off"));
  EXPECT_EQ(next.state().Notice().text,
            "\"USB Headset\" is not connected: the monitor is off until it is.");
  RunWorkers();
  next.button1_Click();

  // The device comes while the dialog is open (the window keeps ticking); OK keeps the lists
  // as they are now.
  LiveOptionsEditor open = next.EditLiveOptions();
  // The device appears and the generation changes; the next tick reads the new list.
  playback.push_back("USB Headset");
  ++generation;
  next.timer1_Tick();
  open.VolumeChanged(90);
  // OK keeps the lists of that moment, so the kept device is selected as entry 2.
  next.LiveOptionsChosen(open);
  EXPECT_EQ(next.EditLiveOptions().MonitorList().entries,
            (Calls{"None", "Default", "USB Headset"}));
  EXPECT_EQ(next.EditLiveOptions().MonitorList().selected, 2);
  engine.ClearCalls();
  next.button1_Click();
  // The monitor plays on playback device 1 at the volume just chosen, and no notice is left.
  EXPECT_TRUE(engine.Called("monitor 1 90"));
  EXPECT_EQ(next.state().Notice().text, "");
  RunWorkers();
  next.button1_Click();
}

}  // namespace
}  // namespace quill
