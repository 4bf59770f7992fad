// WAV saves that cannot succeed — a full device, a folder in the file's place, a missing
// folder, a file in the folder's place — report false through every save export, each with a
// message that names the file and the system's reason, and a scrambled caller buffer comes
// back in its order. Small saves fail only when the buffered
// data is flushed, large ones on the write itself; both are covered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/audio/audio_state.h"
#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"
#include "mimicbox/mb_engine.h"
#include "tests/support/engine_reset.h"
#include "tests/support/message_recorder.h"
#include "tests/support/signals.h"
#include "tests/support/test_support.h"

namespace mb {
namespace {

// Where a save to `name` cannot succeed; each makes what it needs in `dir`.
struct Destination {
  const char* what;
  std::function<std::string(const test::TempDir& dir, const std::string& name)> path;
  const char* reason;  // the system's
};

const Destination kUnwritable[] = {
    {"full device",
     [](const test::TempDir& dir, const std::string& name) {
       std::filesystem::create_symlink("/dev/full", dir.File(name));
       return dir.File(name);
     },
     "No space left on device"},
    {"folder in the file's place",
     [](const test::TempDir& dir, const std::string& name) {
       std::filesystem::create_directory(dir.File(name));
       return dir.File(name);
     },
     "Is a directory"},
    {"missing folder", [](const test::TempDir& dir, const std::string& name) { return dir.File("missing/" + name); },
     "No such file or directory"},
    {"file in the folder's place",
     [](const test::TempDir& dir, const std::string& name) {
       test::WriteBytes(dir.File("plain"), {1, 2, 3});
       return dir.File("plain/" + name);
     },
     "Not a directory"},
};

class WavSaveFaults : public testing::TestWithParam<int32_t> {
 protected:
  static void SetUpTestSuite() { mb_sub_001(nullptr, nullptr); }
  void TearDown() override { test::ResetEngineState(); }
};

TEST_P(WavSaveFaults, EveryExportReportsFalseAndWhy) {
  test::MessageRecorder recorder;
  const std::vector<int16_t> samples = test::SpeechLikeSamples(GetParam(), 1);
  for (const Destination& destination : kUnwritable) {
    SCOPED_TRACE(destination.what);
    test::TempDir dir;
    const std::string target = destination.path(dir, "out.wav");
    const std::u16string path = test::U16(target);
    const std::vector<std::string> said{"Could not write " + target + ": " + destination.reason};

    std::copy(samples.begin(), samples.end(), FVSamples);
    FVSampleCount = GetParam();
    EXPECT_FALSE(mb_sub_075(path.c_str()));
    EXPECT_EQ(test::MessageRecorder::Take(), said);

    std::copy(samples.begin(), samples.end(), RealTimeReplay);
    RealTimeReplayLength = GetParam();
    EXPECT_FALSE(mb_sub_077(path.c_str()));
    EXPECT_EQ(test::MessageRecorder::Take(), said);

    std::vector<int16_t> caller = samples;
    EXPECT_FALSE(mb_sub_090(caller.data(), GetParam(), path.c_str()));
    EXPECT_EQ(test::MessageRecorder::Take(), said);
    EXPECT_FALSE(std::filesystem::is_regular_file(target)) << "nothing was made in the way";
  }
}

TEST_P(WavSaveFaults, AScrambledCallerBufferComesBackInOrderAfterAFailedSave) {
  const std::vector<int16_t> samples = test::SpeechLikeSamples(GetParam(), 1);
  for (const Destination& destination : kUnwritable) {
    SCOPED_TRACE(destination.what);
    test::TempDir dir;
    std::vector<int16_t> caller = samples;
    EXPECT_FALSE(mb_sub_090(caller.data(), GetParam(), test::U16(destination.path(dir, "outencrypted")).c_str()));
    EXPECT_EQ(caller, samples);
  }
}

// 10 samples stay in the write buffer until the close; 3 scramble blocks go out on the write.
INSTANTIATE_TEST_SUITE_P(Sizes, WavSaveFaults, testing::Values(10, 3 * kSampleRate + 17));

}  // namespace
}  // namespace mb
