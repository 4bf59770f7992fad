// Where the tool's sound goes: the file a link names is replaced and the link stays, and the
// replaced file keeps its permissions, as the window saves.
#include "cli/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/test_support.h"

namespace mb::cli {
namespace {

namespace fs = std::filesystem;

TEST(OutputFile, WritesThroughALinkAndKeepsThePermissions) {
  test::TempDir dir;
  const std::string target = dir.File("take.flac");
  std::ofstream(target) << "old";
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  const std::string link = dir.File("latest.flac");
  fs::create_symlink("take.flac", link);

  OutputFile out;
  std::string problem;
  bool usage = false;
  ASSERT_TRUE(out.Prepare(link, std::nullopt, problem, usage)) << problem;
  const std::vector<int16_t> samples = test::Noise(4410, 7);
  ASSERT_TRUE(out.Deliver(samples, problem)) << problem;

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_GT(fs::file_size(target), 100u) << "the sound went to the link's target";
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace mb::cli
