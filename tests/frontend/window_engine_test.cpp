// The window over the real engine library and the virtual sound devices, driven by clicks: the
// database is built at the first start and loaded at the next; speech goes from the
// microphone through translation to the loudspeaker and into saved files; real time runs and
// is saved; closing saves the settings, also while a translation runs. A screenshot of the
// window while it translates is written into the build folder.

// Before any Qt header: it names a variable "signals", which Qt defines as a keyword.
#include <algorithm>

#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMessageBox>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/dll_engine.h"
#include "frontend/core/file_path.h"
#include "frontend/qt/form1.h"
#include "mimicbox/mb_reports.h"
#include "platform/wave/wav_io.h"
#include "tests/frontend/fontconfig_leaks.h"
#include "tests/frontend/frontend_files.h"
#include "tests/frontend/window_driver.h"
#include "tests/support/test_support.h"
#include "tests/support/wav_files.h"

namespace quill {
namespace {

using test::AnswerNextBox;
using test::AnswerNextSaveDialog;
using test::FrontendFiles;
using test::SeenBox;
using test::WaitUntil;

constexpr size_t kBlock = 16384;
constexpr const char* kTargetHighPassTag = MB_TAG_TV_HIGH_PASS;
constexpr const char* kTranslationTag = MB_TAG_FV_CALCULATE;

void WriteWav(const std::string& path, std::vector<int16_t> samples) {
  ASSERT_TRUE(mb_sub_090(samples.data(), static_cast<int32_t>(samples.size()), mb::test::U16(path).c_str())) << path;
}

// Read with the wave layer's own reader, independent of the engine's.
std::vector<int16_t> ReadWav(const std::string& path) {
  std::vector<int16_t> samples;
  std::string error;
  EXPECT_TRUE(mb::wave::ReadWavFile(path, samples, error)) << path << ": " << error;
  return samples;
}

// The real engine, its progress reports passing through the test: the first report with the
// tag given to HoldAt waits there, inside the engine's work, until Release. Steps that may take
// only milliseconds are thus seen in the window for certain. The engine's callback carries no
// context, hence the static state.
class HoldingEngine final : public mb::client::DllEngine {
 public:
  void Initialise(MB_MessageCallBack message, MB_ProgressCallBack progress) override {
    window_ = progress;
    mb::client::DllEngine::Initialise(message, &Report);
  }
  static void HoldAt(const char* tag) {
    held_ = false;
    release_ = false;
    tag_ = tag;
  }
  static bool Held() { return held_; }
  // Also forgets a hold that was never reached.
  static void Release() {
    tag_ = nullptr;
    release_ = true;
  }

 private:
  static void Report(int32_t done, int32_t total, const char* tag) {
    if (MB_ProgressCallBack window = window_) window(done, total, tag);
    const char* hold = tag_;
    if (hold == nullptr || tag == nullptr || std::strcmp(hold, tag) != 0) return;
    if (!tag_.compare_exchange_strong(hold, nullptr)) return;
    held_ = true;
    // Bounded, so that a failed test cannot leave the engine waiting.
    EXPECT_TRUE(mb::test::WaitFor([] { return release_.load(); }, std::chrono::seconds(30),
                                  std::string("the test to release the hold at ") + tag));
  }

  static inline std::atomic<MB_ProgressCallBack> window_{nullptr};
  static inline std::atomic<const char*> tag_{nullptr};
  static inline std::atomic<bool> held_{false};
  static inline std::atomic<bool> release_{false};
};

class RealEngineWindow : public testing::Test, protected test::FormDriver {
 protected:
  // The sound devices are chosen once per process, at the wave layer's first use, by the engine
  // library and by the device lists alike, so their microphone and loudspeaker files serve every
  // test. They are paced like devices, at ten times real time (a block every 37 ms): paced
  // "immediate", a recording would fill its 116 seconds at once and end before Stop could be
  // clicked, and a playback would be over before the window showed it; paced like a device,
  // the clicks decide when recording and real time end, and the window sees every state.
  static void SetUpTestSuite() {
    sound_ = new mb::test::TempDir;
    WriteWav(Microphone(), mb::test::SpeechLikeSamples(20 * 44100, 4));
    const std::string setting =
        "virtual:capture=" + Microphone() + ",playback=" + Loudspeaker() + ",pace=device,speed=10";
    setenv("MIMICBOX_AUDIO", setting.c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete sound_;
    sound_ = nullptr;
  }
  static std::string Microphone() { return sound_->File("microphone.wav"); }
  // Everything played since the process began, rewritten whenever a playback device closes.
  static std::string Loudspeaker() { return sound_->File("loudspeaker.wav"); }
  static std::vector<int16_t> Heard() {
    return std::filesystem::exists(Loudspeaker()) ? ReadWav(Loudspeaker()) : std::vector<int16_t>{};
  }

  RealEngineWindow() {
    setenv("XDG_DATA_HOME", files.data().c_str(), 1);
    WriteWav(TargetVoice(), mb::test::SpeechLikeSamples(6 * 44100, 3));
  }
  ~RealEngineWindow() override {
    HoldingEngine::Release();
    engine.StopRecording();
    engine.StopTranslation();
    engine.StopPlaying();
    if (engine.RealTimeRunning()) engine.StopRealTime();
    WaitForWorkers();
    form.reset();
  }

  // Started as the program starts the window.
  void Open() {
    form = std::make_unique<Form1>(engine, mb::client::WaveDeviceNames, SettingsLocation(UserDataFolder(), FindProgramFolders()));
    form->show();
  }
  std::string TargetVoice() const { return (files.program() / "VoiceToImitate.wav").string(); }
  testing::AssertionResult WaitForIdle() {
    return WaitUntil([&] { return form->controller().state().FVMode == Idle; }, "the window to be idle");
  }
  std::vector<std::string> SavedSettings() const { return FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt")); }

  // Record → Stop once the microphone has been heard.
  void RecordSpeech() {
    Click("button2");
    ASSERT_TRUE(Shows("button2", "Stop"));
    ASSERT_TRUE(WaitUntil([&] { return Status().startsWith("Recording Volume: "); })) << Status().toStdString();
    Click("button2");
    ASSERT_TRUE(WaitForIdle());
    ASSERT_TRUE(Shows("button3", "Translate"));
  }

  // Clicks a Save button, names the file in the dialog and confirms the box; the file's samples.
  std::vector<int16_t> SaveByClick(const char* button, const char* name) {
    AnswerNextSaveDialog(files.program(), name);
    SeenBox seen;
    AnswerNextBox(seen);
    Click(button);
    EXPECT_TRUE(WaitUntil([&] { return !seen.text.isEmpty(); }));
    const std::string path = (files.program() / (std::string(name) + ".wav")).string();
    EXPECT_EQ(seen.text, QString::fromStdString("File has been written.\n\n" + path));
    EXPECT_EQ(seen.title, "Saving successful");
    return std::filesystem::exists(path) ? ReadWav(path) : std::vector<int16_t>{};
  }

  FrontendFiles files{true};
  HoldingEngine engine;

 private:
  static inline mb::test::TempDir* sound_ = nullptr;
};

TEST_F(RealEngineWindow, TheFirstStartBuildsTheDatabaseAndTheNextLoadsIt) {
  HoldingEngine::HoldAt(kTargetHighPassTag);
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Status() == "Creating voice database... Please wait"; })) << Status().toStdString();
  EXPECT_FALSE(Loaded());
  HoldingEngine::Release();
  ASSERT_TRUE(WaitUntil([&] { return Status() == kSlogan; })) << Status().toStdString();
  EXPECT_TRUE(Loaded());
  for (int part = 0; part < 4; ++part) {
    EXPECT_GT(std::filesystem::file_size(files.User("Harlow_v2.1.mbtv." + std::to_string(part))), 0u) << part;
  }
  form->close();
  form.reset();

  // Without the recording only the stored database can make the window usable.
  std::filesystem::remove(TargetVoice());
  HoldingEngine::HoldAt(kTargetHighPassTag);
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Status() == "Loading voice database... Please wait"; })) << Status().toStdString();
  EXPECT_FALSE(Loaded());
  HoldingEngine::Release();
  ASSERT_TRUE(WaitUntil([&] { return Status() == kSlogan; })) << Status().toStdString();
  EXPECT_TRUE(Loaded());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<QMessageBox*>(top)) << "no box";
}

TEST_F(RealEngineWindow, RecordTranslatePlaySaveAndRealTimeByClicks) {
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  EXPECT_EQ(Control<QComboBox>("comboBox3")->currentText(), "Virtual capture 0");
  EXPECT_EQ(Control<QComboBox>("comboBox4")->currentText(), "Virtual playback 0");
  EXPECT_EQ(Control<QComboBox>("comboBox2")->currentText(), "10 ");
  ASSERT_NO_FATAL_FAILURE(RecordSpeech());

  Click("button3");
  ASSERT_TRUE(WaitForIdle()) << "the translation ends";
  ASSERT_TRUE(Shows("button5", "Play"));
  EXPECT_TRUE(Control("button6")->isEnabled());

  const size_t heardBefore = Heard().size();
  Click("button5");
  ASSERT_TRUE(WaitForIdle()) << "the playback ends";
  ASSERT_TRUE(Shows("button5", "Play"));
  const std::vector<int16_t> heard = Heard();
  ASSERT_GE(heard.size(), heardBefore + kBlock) << "the translation reached the loudspeaker";

  const std::vector<int16_t> translation = SaveByClick("button6", "translation");
  ASSERT_GE(translation.size(), kBlock);
  EXPECT_TRUE(std::any_of(translation.begin(), translation.end(), [](int16_t s) { return s != 0; }));
  // Whole blocks of the translation were played, from its start.
  const std::vector<int16_t> played(heard.begin() + static_cast<std::ptrdiff_t>(heardBefore), heard.end());
  EXPECT_EQ(played.size() % kBlock, 0u);
  ASSERT_LE(played.size(), translation.size());
  EXPECT_TRUE(std::equal(played.begin(), played.end(), translation.begin()));

  Control<QComboBox>("comboBox1")->setCurrentIndex(19);  // "100"
  Click("button1");
  ASSERT_TRUE(Shows("button1", "Stop"));
  EXPECT_FALSE(Control("button2")->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return engine.RealTimeStoreLength() > 0; }));
  Click("button1");
  ASSERT_TRUE(Shows("button8", "Replay"));
  EXPECT_TRUE(Control("button9")->isEnabled());
  const std::vector<int16_t> realTime = SaveByClick("button9", "real-time");
  EXPECT_GE(realTime.size(), kBlock);
  EXPECT_EQ(realTime.size() % kBlock, 0u);

  form->close();
  EXPECT_EQ(SavedSettings(),
            (std::vector<std::string>{
                "InputDevice=Virtual capture 0", "OutputDevice=Virtual playback 0",
                "HQCalcQuality=10", "RTCalcQuality=100", "LowLatency=0",
                "MonitorDevice=", "MonitorVolume=100", "NoiseGate=0", "GateThreshold=-45"}));
  EXPECT_TRUE(std::filesystem::exists(files.User("Harlow_EQProfile1.txt")));
}

// A file dropped on the window is translated like a recording. A screenshot of the window while
// it translates the dropped file is written into the build folder.
TEST_F(RealEngineWindow, ADroppedFileIsTranslatedAndSaved) {
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  const std::string dropped = (files.program() / "interview.wav").string();
  const std::vector<int16_t> speech = mb::test::SpeechLikeSamples(4 * 44100, 5);
  std::vector<int16_t> at22050;  // every other sample: the same speech at 22050 Hz
  for (size_t i = 0; i < speech.size(); i += 2) at22050.push_back(speech[i]);
  mb::test::WriteWavFile(dropped, 22050, 1, at22050);
  // A file longer than a recording holds is cut, and the notice says so.
  const std::string longer = (files.program() / "lecture.wav").string();
  mb::test::WriteWavFile(longer, 8000, 1, std::vector<int16_t>(120 * 8000, 1000));
  ASSERT_TRUE(test::DragAndDrop(form.get(), QString::fromStdString(longer)));
  EXPECT_EQ(form->controller().state().Notice().text,
            "Recording: the first 116.1 s of lecture.wav (120.0 s long; the most a recording holds)");
  ASSERT_TRUE(test::DragAndDrop(form.get(), QString::fromStdString(dropped)));
  EXPECT_EQ(form->controller().state().Notice().text, "Recording: interview.wav (4.0 s)");
  ASSERT_TRUE(Shows("button3", "Translate"));

  HoldingEngine::HoldAt(kTranslationTag);
  Click("button3");
  ASSERT_TRUE(WaitUntil([] { return HoldingEngine::Held(); }));
  ASSERT_TRUE(WaitUntil([&] { return Status().startsWith("Translating... ") && Status().endsWith(" %"); }));
  EXPECT_TRUE(form->grab().save(MB_ARTEFACT_DIR "/quill2-dropped-translating.png"));
  HoldingEngine::Release();
  ASSERT_TRUE(Shows("button6", "Save to File..."));
  const std::vector<int16_t> translation = SaveByClick("button6", "translated");
  EXPECT_GE(translation.size(), 3 * 44100u) << "about as long as the dropped file";
  EXPECT_LE(translation.size(), speech.size() + 4096);
  EXPECT_TRUE(std::any_of(translation.begin(), translation.end(), [](int16_t s) { return s != 0; }));
}

// The program ends once the window is closed, whatever still runs: closing must save at once,
// without waiting for the translation and without stopping it.
TEST_F(RealEngineWindow, ClosingDuringATranslationSavesTheSettingsAndLeavesItRunning) {
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  Control<QComboBox>("comboBox2")->setCurrentIndex(12);  // "25   (Fastest but worst)"
  ASSERT_NO_FATAL_FAILURE(RecordSpeech());
  HoldingEngine::HoldAt(kTranslationTag);
  Click("button3");
  ASSERT_TRUE(WaitUntil([] { return HoldingEngine::Held(); }));
  ASSERT_TRUE(Shows("button3", "Cancel"));
  ASSERT_TRUE(WaitUntil([&] { return Status().startsWith("Translating... ") && Status().endsWith(" %"); }))
      << Status().toStdString();
  EXPECT_TRUE(form->grab().save(MB_ARTEFACT_DIR "/quill2-translating.png"));

  bool closed = false;
  QObject::connect(form.get(), &Form1::closed, [&closed] { closed = true; });
  form->close();
  EXPECT_TRUE(closed);
  EXPECT_EQ(form->controller().state().FVMode, Translating);
  EXPECT_EQ(SavedSettings(),
            (std::vector<std::string>{
                "InputDevice=Virtual capture 0", "OutputDevice=Virtual playback 0",
                "HQCalcQuality=25", "RTCalcQuality=30", "LowLatency=0",
                "MonitorDevice=", "MonitorVolume=100", "NoiseGate=0", "GateThreshold=-45"}));
  HoldingEngine::Release();
  EXPECT_TRUE(WaitForIdle()) << "the translation ends by itself";
}

}  // namespace
}  // namespace quill
