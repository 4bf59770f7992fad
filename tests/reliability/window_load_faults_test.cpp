// A database save killed or stopped part-way (a full disk) leaves nothing that loads, and the
// window's loading worker rebuilds and stores the database at the next start. Each save runs
// in a forked child.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/reliability/window_fixture.h"

namespace quill {
namespace {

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

using WindowLoadFaults = test::WindowOverEngine;

TEST_F(WindowLoadFaults, ADatabaseSaveKilledOrStoppedPartWayIsRebuiltAtTheNextStart) {
  std::vector<int16_t> voice = mb::test::SpeechLikeSamples(12 * 44100, 1);
  ASSERT_TRUE(mb_sub_090(voice.data(), static_cast<int32_t>(voice.size()), u"VoiceToImitate.wav"));
  LoadAtNextStart();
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
    ASSERT_TRUE(mb::test::WaitForChild(child, status, std::chrono::seconds(120)));
    ASSERT_TRUE(fault == &KillSelf ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 1);

    const std::u16string path = mb::test::U16(DatabasePath());
    mb_sub_050();
    EXPECT_FALSE(mb_sub_002(path.c_str(), u"")) << "what the fault left does not load";

    LoadAtNextStart();
    EXPECT_TRUE(dialogs_.Boxes().empty());
    EXPECT_FALSE(Window().state().SystemLoadingFlag);
    mb_sub_050();
    EXPECT_TRUE(mb_sub_002(path.c_str(), u"")) << "the start rebuilt and stored the database";
  }
}

}  // namespace
}  // namespace quill
