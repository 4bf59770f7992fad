// The client's voice transfers, by round trip through the engine library's exports.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "client/voice_transfer.h"
#include "mimicbox/mb_engine.h"
#include "mimicbox/mb_file_formats.h"
#include "mimicbox/mb_limits.h"
#include "tests/support/test_support.h"

namespace mb::client {
namespace {

// Random samples that include both extremes.
std::vector<int16_t> Samples(size_t count, uint32_t seed) {
  // Seeded, so a given seed yields the same samples on every run.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int16_t> samples(count);
  for (int16_t& s : samples) s = static_cast<int16_t>(sample(random));
  // The first sample is set to -32768 and the last to 32767, so a clipped or wrapped extreme fails
  // the comparison. With fewer than two samples there is no room for both.
  if (count >= 2) samples[0] = -32768, samples[count - 1] = 32767;
  return samples;
}

// TMPDIR set to `value` for the object's life.
class TemporaryFolderVariable {
 public:
  // An existing TMPDIR is remembered so the destructor can restore it; if none was set, it is
  // unset again.
  explicit TemporaryFolderVariable(const std::string& value) {
    if (const char* old = getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TemporaryFolderVariable() { old_ ? setenv("TMPDIR", old_->c_str(), 1) : unsetenv("TMPDIR"); }

 private:
  // Empty when TMPDIR was not set before the object was made.
  std::optional<std::string> old_;
};

// Each test gets its own temporary folder in dir_, while the engine call in SetUpTestSuite runs
// once for the whole suite.
class VoiceTransfer : public testing::Test {
 protected:
  static void SetUpTestSuite() { mb_sub_001(nullptr, nullptr); }
  test::TempDir dir_;
};

TEST_F(VoiceTransfer, TheSourceVoiceComesBackExactly) {
  // The counts cover empty, a single sample, a power of two, one second plus seven, and the full
  // capacity.
  for (const size_t count :
       {size_t{0}, size_t{1}, size_t{2048}, size_t{MB_SAMPLE_RATE + 7}, size_t{MB_VOICE_CAPACITY}}) {
    SCOPED_TRACE(count);
    // The count doubles as the seed, so each length gets different samples.
    const std::vector<int16_t> samples = Samples(count, static_cast<uint32_t>(count));
    ASSERT_TRUE(HandSourceVoiceToEngine(samples));
    EXPECT_EQ(TakeSourceVoiceFromEngine(), samples);
  }
}

TEST_F(VoiceTransfer, ARefusedHandOverLeavesTheSourceVoiceAsItWas) {
  const std::vector<int16_t> kept = Samples(5000, 1);
  ASSERT_TRUE(HandSourceVoiceToEngine(kept));
  // One sample over the capacity must be refused without disturbing the voice already held, which
  // the next line reads back.
  EXPECT_FALSE(HandSourceVoiceToEngine(Samples(MB_VOICE_CAPACITY + 1, 2))) << "beyond the capacity";
  EXPECT_EQ(TakeSourceVoiceFromEngine(), kept);

  {
    // Without a scratch folder nothing can travel, and nothing is half-done.
    const TemporaryFolderVariable missing(dir_.File("gone"));
    // TMPDIR now names a folder that was never created, and every transfer in this block must
    // fail.
    EXPECT_FALSE(HandSourceVoiceToEngine(Samples(100, 3)));
    EXPECT_FALSE(TakeSourceVoiceFromEngine().has_value());
    EXPECT_FALSE(HandTargetVoiceToEngine(Samples(100, 3)));
  }
  // With TMPDIR restored, the voice kept before is still there, showing that the failed transfers
  // changed nothing.
  EXPECT_EQ(TakeSourceVoiceFromEngine(), kept);
}

// The engine stores its target voice in the database's parts, a quarter in each: the parts
// show what it holds.
TEST_F(VoiceTransfer, TheTargetVoiceIsWhatWasHanded) {
  // 4000 samples split into four parts of 1000. Part k holds samples 1000·k to 1000·k + 999, which
  // are 2000 bytes starting at MB_TV_FILE_SAMPLES_OFFSET.
  const std::vector<int16_t> samples = Samples(4000, 4);
  ASSERT_TRUE(HandTargetVoiceToEngine(samples));
  mb_sub_050();
  ASSERT_TRUE(mb_sub_020(test::U16(dir_.File("db")).c_str(), u""));
  for (int k = 0; k < MB_TV_FILE_PARTS; ++k) {
    // Part k's file is the base name with ".k" appended.
    const std::vector<uint8_t> part = test::ReadBytes(dir_.File("db." + std::to_string(k)));
    ASSERT_GE(part.size(), size_t{MB_TV_FILE_SAMPLES_OFFSET + 2000});
    std::vector<int16_t> stored(1000);
    std::memcpy(stored.data(), part.data() + MB_TV_FILE_SAMPLES_OFFSET, 2000);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), samples.begin() + 1000 * k)) << "part " << k;
  }
  EXPECT_FALSE(HandTargetVoiceToEngine({})) << "no samples";
  // An empty voice and one sample beyond MB_TV_READ_LIMIT are both refused.
  EXPECT_FALSE(HandTargetVoiceToEngine(std::vector<int16_t>(size_t{MB_TV_READ_LIMIT} + 1))) << "more than the engine reads";
}

TEST_F(VoiceTransfer, WavFilesReadBackExactlyAndRefusedNamesAreNotWritten) {
  const std::vector<int16_t> samples = Samples(2 * MB_SAMPLE_RATE + 5, 5);
  // A ".wav" name and one ending in "encrypted" are each written, then read back through
  // mb_sub_091 under the same name.
  for (const std::string name : {"plain.wav", "scrambled.encrypted"}) {
    SCOPED_TRACE(name);
    const std::vector<int16_t> before = samples;
    ASSERT_TRUE(WriteWavFile(samples, dir_.File(name)));
    EXPECT_EQ(samples, before) << "the caller's samples are never touched";
    std::vector<int16_t> read(samples.size());
    int32_t count = 0;
    // The buffer holds exactly as many samples as were written, and that size is passed as the
    // last argument.
    ASSERT_TRUE(
        mb_sub_091(read.data(), &count, test::U16(dir_.File(name)).c_str(), static_cast<int32_t>(read.size())));
    EXPECT_EQ(count, static_cast<int32_t>(samples.size()));
    EXPECT_EQ(read, samples);
  }
  // Cut at the NUL the name would name another file.
  EXPECT_FALSE(WriteWavFile(samples, dir_.File("cut") + std::string(1, '\0') + ".wav"));
  // No file named by the part before the NUL may exist, which shows the name was refused before
  // anything was created.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("cut")));
}

}  // namespace
}  // namespace mb::client
