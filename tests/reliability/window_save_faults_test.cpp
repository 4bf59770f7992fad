// Saves from the window that cannot be written — a full device, a folder in the file's place,
// a missing folder — show the failure box, for the result and for the real-time store.
#include "tests/reliability/window_fixture.h"

namespace quill {
namespace {

const MessageBoxText kFailed{"Error writing file !", "Saving failed", BoxIcon::Warning};
const MessageBoxText kWritten{"File has been written.", "Saving successful", BoxIcon::Information};

using WindowSaveFaults = test::WindowOverEngine;

TEST_F(WindowSaveFaults, SavesThatCannotBeWrittenShowTheFailureBox) {
  MainController* window = &Window();
  // The synthesis workers start with the first calculation; count the threads after them.
  mb_sub_011();
  const int32_t idleThreads = mb::test::ThreadCount();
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
  mb::test::WaitForThreads(idleThreads);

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

}  // namespace
}  // namespace quill
