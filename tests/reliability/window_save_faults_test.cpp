// Saves from the window that cannot be written — a device, a folder in the file's place, a
// missing folder, a file-size limit hit part-way (as a full disk would) — show the failure box
// with the file and the reason, for the result and for the real-time store, and never leave a
// partial file where the user asked for one. A sound that was written but could not be put in
// place is kept in a recovery file.
#include <signal.h>
#include <sys/resource.h>

#include "tests/reliability/window_fixture.h"

namespace quill {
namespace {


// While it lives, files of this process cannot grow beyond `bytes`; a write past it fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, previous_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }

 private:
  rlimit previous_{};
};

using WindowSaveFaults = test::WindowOverEngine;

TEST_F(WindowSaveFaults, SavesThatCannotBeWrittenShowTheFailureBox) {
  MainController* window = &Window();
  // Started with a small target voice, so that real time has a database to run on.
  std::vector<int16_t> voice = mb::test::SpeechLikeSamples(3 * 44100, 1);
  ASSERT_TRUE(mb_sub_090(voice.data(), static_cast<int32_t>(voice.size()), u"VoiceToImitate.wav"));
  LoadAtNextStart();
  ASSERT_TRUE(dialogs_.Boxes().empty());
  // The synthesis workers start with the first calculation; count the threads after them.
  mb_sub_011();
  const int32_t idleThreads = mb::test::ThreadCount();
  // A result (read from a final-voice file) and a real-time store to save.
  std::vector<uint8_t> finalVoice;
  for (char16_t c : u"MBFV02") mb::test::AppendRaw(finalVoice, c);
  finalVoice.resize(12);
  mb::test::AppendRaw(finalVoice, int32_t{3000});
  for (int16_t s : mb::test::SpeechLikeSamples(3000, 2)) mb::test::AppendRaw(finalVoice, s);
  mb::test::WriteBytes(dir_.File("result.mbfv"), finalVoice);
  ASSERT_TRUE(mb_sub_055(mb::test::U16(dir_.File("result.mbfv")).c_str()));
  window->button1_Click();
  const testing::AssertionResult played =
      mb::test::WaitFor([] { return mb_sub_080() > 0; }, std::chrono::seconds(60), "a played block");
  window->button1_Click();
  ASSERT_TRUE(played);
  ASSERT_TRUE(mb::test::WaitForThreads(idleThreads));

  std::filesystem::create_directory(dir_.File("folder.wav"));
  struct Case {
    std::string path;
    std::string failure;
    rlim_t sizeLimit;  // 0: none
    bool recovered;
  } const cases[] = {
      {"/dev/full", "could not replace '/dev/full': it is not a regular file", 0, false},
      {dir_.File("missing/out.wav"), "could not create '" + dir_.File("missing/out.wav") + "': No such file or directory", 0, false},
      {dir_.File("cut.wav"), "could not write '" + dir_.File("cut.wav") + "': File too large", 4096, false},
      {dir_.File("folder.wav"), "could not replace '" + dir_.File("folder.wav") + "': Is a directory", 0, true},
  };
  for (void (MainController::*save)() : {&MainController::button6_Click, &MainController::button9_Click}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      dialogs_.Clear();
      dialogs_.savePaths.push_back(c.path);
      {
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimit > 0) limit.emplace(c.sizeLimit);
        ((*window).*save)();
      }
      ASSERT_EQ(dialogs_.Boxes().size(), 1u);
      const MessageBoxText box = dialogs_.Boxes()[0];
      EXPECT_EQ(box.caption, "Saving failed");
      EXPECT_TRUE(box.text.starts_with("Error writing file !\n\n" + c.failure)) << box.text;
      const size_t kept = box.text.find("The sound was kept in " + dir_.File("Mimicbox/recovered/folder-"));
      ASSERT_EQ(kept != std::string::npos, c.recovered) << box.text;
      if (c.recovered) {
        const std::string recovery = box.text.substr(kept + 22, box.text.size() - kept - 23);
        EXPECT_GT(std::filesystem::file_size(recovery), 44u);
        std::filesystem::remove(recovery);
      }
    }
    dialogs_.Clear();
    dialogs_.savePaths.push_back(dir_.File("out.wav"));
    ((*window).*save)();
    EXPECT_EQ(dialogs_.Boxes(), (std::vector<MessageBoxText>{{"File has been written.\n\n" + dir_.File("out.wav"),
                                                              "Saving successful", BoxIcon::Information}}));
    EXPECT_GT(std::filesystem::file_size(dir_.File("out.wav")), 44u);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("folder.wav")));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("cut.wav"))) << "no partial file";
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".mimicbox-")) << entry.path();
  }
}

}  // namespace
}  // namespace quill
