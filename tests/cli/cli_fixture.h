// The suites that run the real mimicbox program: a private folder, files made by sox, a small
// database built once per suite from a stand-in target voice, and the program's runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wave/wav_io.h"
#include "tests/support/test_support.h"
#include "tests/support/tool_run.h"

namespace mb::test {

class CliTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // A small stand-in target voice: gliding harmonics, 6 s.
    Shell("sox -D -n -r 44100 -b 16 -c 1 " + File("voice.wav") +
          " synth 6 sine 120-300 sine 240-600 sine 500-1500 remix - vol 0.5");
    const ToolRun built = Tool("build-db --voice " + File("voice.wav") + " --db " + Db());
    ASSERT_EQ(built.status, 0) << built.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string File(const std::string& name) { return dir_->File(name); }
  static std::string Db() { return File("db/voice.mbtv"); }

  static void Shell(const std::string& command) {
    ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
  }

  // Speech-like test input: two gliding tones, `length` long (sox's time: "3", "5120000s"), at
  // 44100 Hz 16-bit mono.
  static std::string Speech(const std::string& name, const std::string& length) {
    Shell("sox -D -n -r 44100 -b 16 -c 1 " + File(name) + " synth " + length +
          " sine 180-260 sine 400-900 remix - vol 0.4");
    return File(name);
  }

  // Runs mimicbox with `args` (and optional environment settings) and collects its output.
  static ToolRun Tool(const std::string& args, const std::string& environment = "") {
    return RunTool(environment + " " MIMICBOX_PATH " " + args, *dir_);
  }

  static std::vector<int16_t> Wav(const std::string& path) {
    std::vector<int16_t> samples;
    std::string error;
    EXPECT_TRUE(wave::ReadWavFile(path, samples, error)) << path << ": " << error;
    return samples;
  }

  inline static TempDir* dir_ = nullptr;
};

}  // namespace mb::test
