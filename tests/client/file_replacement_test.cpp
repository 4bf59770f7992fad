// Replacing a file whole, as both front ends save: the old file or the new one, never a part;
// a link's target is replaced and the link stays; the replaced file keeps its permissions and a
// new one gets the umask's; what is not a regular file is refused.
#include "client/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_support.h"

namespace mb::client {
namespace {

namespace fs = std::filesystem;

std::string Content(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

mode_t Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Replaces `path` with "new" and commits; the failure text, or empty.
std::string Replace(const std::string& path) {
  FileReplacement file(path);
  if (!file.ok()) return file.error();
  Write(file.temporary(), "new");
  return file.Commit().value_or("");
}

TEST(FileReplacement, ReplacesTheFileALinkNamesAndKeepsPermissions) {
  test::TempDir dir;
  const mode_t mask = umask(027);
  struct Case {
    const char* name;
    mode_t existing;  // 0: no file there before
    bool throughLink;
    mode_t expected;
  } const cases[] = {
      {"new.wav", 0, false, 0640},       // 0666 less the umask
      {"private.wav", 0600, false, 0600},
      {"shared.wav", 0664, false, 0664},
      {"linked.wav", 0604, true, 0604},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir.File(c.name);
    if (c.existing != 0) {
      Write(target, "old");
      ASSERT_EQ(chmod(target.c_str(), c.existing), 0);
    }
    const std::string named = c.throughLink ? dir.File(std::string("link-") + c.name) : target;
    if (c.throughLink) fs::create_symlink(c.name, named);
    EXPECT_EQ(Replace(named), "");
    EXPECT_EQ(Content(target), "new");
    EXPECT_EQ(Mode(target), c.expected);
    EXPECT_EQ(fs::is_symlink(named), c.throughLink) << "a link stays a link";
  }
  umask(mask);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".mimicbox-", 0), std::string::npos) << entry.path();
}

TEST(FileReplacement, RefusesWhatItCannotReplaceAndLeavesNothingBehind) {
  test::TempDir dir;
  fs::create_directory(dir.File("folder.wav"));
  Write(dir.File("kept.wav"), "old");
  struct Case {
    std::string path;
    std::string reason;
  } const cases[] = {
      {"/dev/null", "it is not a regular file"},
      {dir.File("missing/out.wav"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileReplacement file(c.path);
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.reason(), c.reason);
    EXPECT_NE(file.error().find(c.reason), std::string::npos) << file.error();
  }
  EXPECT_NE(Replace(dir.File("folder.wav")), "");
  {
    FileReplacement abandoned(dir.File("kept.wav"));
    Write(abandoned.temporary(), "half");
  }
  EXPECT_EQ(Content(dir.File("kept.wav")), "old");
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".mimicbox-", 0), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace mb::client
