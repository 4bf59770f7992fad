// The database facts read from the part files, on a database the engine built and stored, and
// on damaged copies of it: the reader calls a database present exactly when the engine can
// load it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "client/database_info.h"
#include "client/database_space.h"
#include "client/voice_transfer.h"
#include "mimicbox/mb_engine.h"
#include "mimicbox/mb_file_formats.h"
#include "mimicbox/mb_limits.h"
#include "tests/support/test_support.h"

namespace mb::client {
namespace {

using Bytes = std::vector<uint8_t>;

// One database is shared by every test in the suite: SetUpTestSuite builds it in a temporary
// folder and TearDownTestSuite deletes that folder. Tests therefore only read the parts under
// Base(), or copy them before damaging them.
class DatabaseInfoTest : public testing::Test {
 protected:
  // Four seconds of a gliding tone with an overtone, built into a small database once (the
  // preparation silences the start, so a shorter voice would have a mean level of 0).
  static void SetUpTestSuite() {
    // The folder is held by pointer so it lives from suite setup to suite teardown, across all the
    // tests in between.
    dir_ = new test::TempDir;
    mb_sub_001(nullptr, nullptr);
    // 4 * MB_SAMPLE_RATE samples is four seconds, the same length
    // TheSizeSaidBeforehandIsTheSizeWritten passes to DatabaseBytes.
    std::vector<int16_t> voice(4 * MB_SAMPLE_RATE);
    double phase = 0;
    for (size_t i = 0; i < voice.size(); ++i) {
      // The pitch glides linearly from 120 Hz at the first sample toward 200 Hz at the last.
      // Accumulating the phase, rather than computing sin(2π·f·t), keeps the wave continuous while
      // f changes; halfway through, each step is 2π·160/MB_SAMPLE_RATE.
      phase += 2 * M_PI * (120 + 80.0 * i / voice.size()) / MB_SAMPLE_RATE;
      // The peak is at most 8000 + 3000 = 11000, inside the int16_t range, so the cast never
      // wraps.
      voice[i] = static_cast<int16_t>(8000 * std::sin(phase) + 3000 * std::sin(3 * phase));
    }
    // An ASSERT failing here returns from SetUpTestSuite, and the remaining build steps are
    // skipped.
    ASSERT_TRUE(HandTargetVoiceToEngine(voice));
    mb_sub_050();
    ASSERT_TRUE(mb_sub_046(true, true));
    // After this call the part files named by DatabasePartName(Base(), k) exist. Every test reads
    // them or copies them.
    ASSERT_TRUE(mb_sub_020(test::U16(Base()).c_str(), u""));
  }
  static void TearDownTestSuite() { delete dir_; }

  static std::string Base() { return dir_->File("db"); }
  // Uses the reader's own naming rule, so the suite's base and a damaged copy's base both map to
  // the file names the reader looks for.
  static std::string Part(const std::string& base, int k) { return DatabasePartName(base, k); }

  static test::TempDir* dir_;
};

// Null until SetUpTestSuite runs, and valid only until TearDownTestSuite deletes it.
test::TempDir* DatabaseInfoTest::dir_ = nullptr;

// The figures are checked against each other rather than against fixed counts. Each part must
// match the first, the totals must be four times one part, and the samples and records only need
// to be positive.
TEST_F(DatabaseInfoTest, ReadsWhatTheEngineStored) {
  const DatabaseInfo info = ReadDatabaseInfo(Base());
  // Streaming missingPart makes a failure name the part the reader rejected.
  ASSERT_TRUE(info.present) << info.missingPart;
  const DatabasePart& first = info.parts[0];
  EXPECT_GT(first.samples, 0);
  EXPECT_GT(first.records, 0);
  for (const DatabasePart& part : info.parts) {
    EXPECT_EQ(part.samples, first.samples);
    EXPECT_EQ(part.records, first.records);
    EXPECT_EQ(part.meanLevel, info.meanLevel);
    // A part is a fixed 2074 bytes, plus 2 per sample, plus 2408 per record. For example, 100000
    // samples and 10 records give 2074 + 200000 + 24080 = 226154 bytes.
    EXPECT_EQ(part.bytes, uintmax_t{2074} + 2u * part.samples + 2408u * part.records) << "a part as written";
  }
  // The literal 4 is the number of parts, each holding a quarter of the voice.
  EXPECT_EQ(info.samples, 4 * first.samples);
  EXPECT_EQ(info.records, 4 * first.records);
  EXPECT_EQ(info.bytes, 4 * first.bytes);
  EXPECT_NE(info.meanLevel, 0);
}

// Each case starts from fresh copies of all the parts and damages or removes one. Three verdicts
// must then agree: the reader's presence flag, the part it names, and whether the engine loads the
// copy.
TEST_F(DatabaseInfoTest, ADamagedPartIsNamedAndAgreesWithTheEngine) {
  // The intact database's per-part sample count is read first because the mean level, record count
  // and extra-word count all sit after the samples, so their offsets move with it.
  const int32_t samples = ReadDatabaseInfo(Base()).parts[0].samples;
  // Copies a value's raw bytes to a byte offset in the machine's byte order, with no alignment
  // needed at that offset.
  auto put = [](Bytes& bytes, size_t at, auto value) { std::memcpy(bytes.data() + at, &value, sizeof value); };
  struct Case {
    const char* what;
    int part;
    std::function<void(Bytes&)> damage;  // nullptr: the part is removed
    bool present;
  } const cases[] = {
      {"missing part", 2, nullptr, false},
      {"empty file", 0, [](Bytes& b) { b.clear(); }, false},
      {"cut inside the sample count", 1, [](Bytes& b) { b.resize(MB_TV_FILE_SAMPLE_COUNT_OFFSET + 2); }, false},
      {"cut before the mean level", 3, [&](Bytes& b) { b.resize(MB_TV_FILE_MEAN_LEVEL_OFFSET(samples)); }, false},
      {"cut inside the record count", 3,
       [&](Bytes& b) { b.resize(MB_TV_FILE_RECORD_COUNT_OFFSET(samples) + 3); }, false},
      {"cut inside the records", 3, [](Bytes& b) { b.pop_back(); }, false},
      {"fifth magic unit not '0'", 0, [](Bytes& b) { b[8] = '1'; }, false},
      {"not a part at all", 1, [](Bytes& b) { b.assign(4000, 'x'); }, false},
      {"negative sample count", 1, [&](Bytes& b) { put(b, MB_TV_FILE_SAMPLE_COUNT_OFFSET, int32_t{-1}); }, false},
      {"extra-word count above 1024", 2,
       [&](Bytes& b) { put(b, MB_TV_FILE_SAMPLES_OFFSET + 2 * samples, int32_t{1025}); }, false},
      {"a filler word changed", 2,
       [&](Bytes& b) { b[MB_TV_FILE_SAMPLES_OFFSET + 2 * samples + 4 + 100] ^= 0xFF; }, true},
      {"bytes after the records", 1, [](Bytes& b) { b.resize(b.size() + 10, 7); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case reuses one base name. Copying with overwrite_existing restores all the parts,
    // including one a previous case removed.
    const std::string base = dir_->File("damaged");
    for (int k = 0; k < MB_TV_FILE_PARTS; ++k)
      std::filesystem::copy_file(Part(Base(), k), Part(base, k), std::filesystem::copy_options::overwrite_existing);
    if (c.damage) {
      Bytes bytes = test::ReadBytes(Part(base, c.part));
      c.damage(bytes);
      test::WriteBytes(Part(base, c.part), bytes);
    } else {
      std::filesystem::remove(Part(base, c.part));
    }
    const DatabaseInfo info = ReadDatabaseInfo(base);
    EXPECT_EQ(info.present, c.present);
    // A rejected database reports the full file name of the damaged part; a present one reports an
    // empty name.
    EXPECT_EQ(info.missingPart, c.present ? "" : Part(base, c.part));
    // The engine's load of the same copy must give the same answer. Filler words and trailing
    // bytes are accepted by both; every other damage is refused by both.
    EXPECT_EQ(mb_sub_002(test::U16(base).c_str(), u""), c.present) << "the engine's load agrees";
  }
}

TEST_F(DatabaseInfoTest, TheSizeSaidBeforehandIsTheSizeWritten) {
  uintmax_t written = 0;
  // This is the real size on disk of the four-second suite database, summed over its parts.
  for (int k = 0; k < MB_TV_FILE_PARTS; ++k) written += std::filesystem::file_size(Part(Base(), k));
  // DatabaseBytes predicts this total from the voice length alone, before anything is written.
  EXPECT_EQ(DatabaseBytes(4 * MB_SAMPLE_RATE), static_cast<int64_t>(written));
  // The default voice: about 693 MB, whatever longer recording it is cut from.
  EXPECT_EQ(Megabytes(DatabaseBytes(MB_TV_READ_LIMIT)), "693 MB");
  // A voice twice the read limit predicts the same size as one at the limit, so the length is
  // capped at MB_TV_READ_LIMIT.
  EXPECT_EQ(DatabaseBytes(int64_t{MB_TV_READ_LIMIT} * 2), DatabaseBytes(MB_TV_READ_LIMIT));
  // With no samples, each part is only the bytes that come before where records would start.
  EXPECT_EQ(DatabaseBytes(0), MB_TV_FILE_PARTS * MB_TV_FILE_RECORDS_OFFSET(0));
}

// HasRoomFor is given a path whose folders do not exist yet. One byte must fit, and 2^60 bytes
// (about 1.15 billion gigabytes) must not.
TEST(DatabaseSpace, RoomIsCheckedOnTheDiskThatWillHoldTheFile) {
  test::TempDir dir;
  const std::string notYet = dir.File("new/folders/db");  // the nearest existing folder decides
  std::string reason;
  EXPECT_TRUE(HasRoomFor(notYet, 1, reason));
  EXPECT_FALSE(HasRoomFor(notYet, int64_t{1} << 60, reason));
  // Three parent_path steps from .../new/folders/db reach the temporary folder, the nearest one
  // that exists, and the refusal must name it.
  EXPECT_NE(reason.find("holding " + std::filesystem::path(notYet).parent_path().parent_path().parent_path().string() + " has"),
            std::string::npos) << reason;
  EXPECT_NE(reason.find(" MB free"), std::string::npos) << reason;
}

}  // namespace
}  // namespace mb::client
