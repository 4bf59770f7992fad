// The window core over the real engine when files fail: saves that cannot be written show
// the failure box, and a database save killed or stopped part-way is rebuilt at the next start.
// Worker procedures run at once on the test's thread; sound goes to virtual devices.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "frontend/core/dll_engine.h"
#include "frontend/core/main_controller.h"
#include "mimicbox/mb_engine.h"
#include "tests/frontend/fakes.h"
#include "tests/reliability/reliability_support.h"
#include "tests/support/test_support.h"

namespace quill {
namespace {

const MessageBoxText kFailed{"Error writing file !", "Saving failed", BoxIcon::Warning};
const MessageBoxText kWritten{"File has been written.", "Saving successful", BoxIcon::Information};

// In a forked child: what the chosen database-write report does.
int g_reportsLeft = 0;
void (*g_fault)() = nullptr;
void CountReport(int32_t, int32_t, const char* tag) {
  if (std::string(tag) == "MB_TV_WriteMBTVFile" && --g_reportsLeft == 0) g_fault();
}
void KillSelf() { raise(SIGKILL); }
void FillDisk() {
  const rlimit limit{1, 1};
  setrlimit(RLIMIT_FSIZE, &limit);
}

class WindowFaults : public testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("MIMICBOX_AUDIO", "virtual:pace=immediate", 1); }

  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // A window started the way the program starts it, with the start-up boxes cleared.
  std::unique_ptr<MainController> Start() {
    auto controller = std::make_unique<MainController>(engine_, dialogs_, dir_.path().string(),
                                                       [](std::function<void()> work) { work(); });
    controller->StartUp(WaveDeviceNames);
    dialogs_.Clear();
    return controller;
  }

  std::string DatabasePath() const { return dir_.File("Mimicbox/Harlow_v2.1.mbtv"); }

  // The record count of database part 0 on disk.
  int32_t RecordsPerPart() const {
    const std::vector<uint8_t> bytes = mb::test::ReadBytes(DatabasePath() + ".0");
    int32_t S = 0, R = 0;
    std::memcpy(&S, bytes.data() + 12, 4);
    std::memcpy(&R, bytes.data() + 2070 + 2 * S, 4);
    return R;
  }

  mb::test::TempDir dir_;
  std::filesystem::path previous_;
  DllEngine engine_;
  test::FakeDialogs dialogs_;
};

TEST_F(WindowFaults, SavesThatCannotBeWrittenShowTheFailureBox) {
  auto window = Start();
  // A result (read from a final-voice file) and a real-time store to save.
  std::vector<uint8_t> finalVoice;
  for (char16_t c : u"MBFV02") mb::test::AppendRaw(finalVoice, c);
  finalVoice.resize(12);
  mb::test::AppendRaw(finalVoice, int32_t{3000});
  for (int16_t s : mb::test::Speechlike(3000)) mb::test::AppendRaw(finalVoice, s);
  mb::test::WriteBytes(dir_.File("result.mbfv"), finalVoice);
  ASSERT_TRUE(mb_sub_055(mb::test::U16(dir_.File("result.mbfv")).c_str()));
  window->button1_Click();
  while (mb_sub_080() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  window->button1_Click();

  std::filesystem::create_directory(dir_.File("folder.wav"));
  const std::string unwritable[] = {"/dev/full", dir_.File("folder.wav"), dir_.File("missing/out.wav")};
  for (void (MainController::*save)() : {&MainController::button6_Click, &MainController::button9_Click}) {
    for (const std::string& path : unwritable) {
      SCOPED_TRACE(path);
      dialogs_.Clear();
      dialogs_.savePaths.push_back(path);
      ((*window).*save)();
      EXPECT_EQ(dialogs_.Boxes(), std::vector<MessageBoxText>{kFailed});
    }
    dialogs_.Clear();
    dialogs_.savePaths.push_back(dir_.File("out.wav"));
    ((*window).*save)();
    EXPECT_EQ(dialogs_.Boxes(), std::vector<MessageBoxText>{kWritten});
    EXPECT_GT(std::filesystem::file_size(dir_.File("out.wav")), 44u);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("folder.wav")));
}

TEST_F(WindowFaults, ADatabaseSaveKilledOrStoppedPartWayIsRebuiltAtTheNextStart) {
  std::vector<int16_t> voice = mb::test::Speechlike(12 * 44100);
  ASSERT_TRUE(mb_sub_090(voice.data(), static_cast<int32_t>(voice.size()), u"VoiceToImitate.wav"));
  Start()->timer1_Tick();
  ASSERT_TRUE(dialogs_.Boxes().empty());
  // Part 1's first report then comes with records still to write.
  ASSERT_GT(RecordsPerPart(), 1024);

  for (void (*fault)() : {&KillSelf, &FillDisk}) {
    SCOPED_TRACE(fault == &KillSelf ? "killed" : "disk full");
    const pid_t child = fork();
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      g_reportsLeft = 3;
      g_fault = fault;
      mb_sub_001(nullptr, &CountReport);
      _exit(mb_sub_020(mb::test::U16(DatabasePath()).c_str(), u"") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(fault == &KillSelf ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 1);

    auto window = Start();
    window->timer1_Tick();
    EXPECT_EQ(window->view().status.text.rfind("Saving created voice database... ", 0), 0u) << window->view().status.text;
    EXPECT_TRUE(dialogs_.Boxes().empty());
    EXPECT_FALSE(window->state().SystemLoadingFlag);
    mb_sub_050();
    EXPECT_TRUE(mb_sub_002(mb::test::U16(DatabasePath()).c_str(), u"")) << "the rebuilt database is stored";
  }
}

}  // namespace
}  // namespace quill
