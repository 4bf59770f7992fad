/*
 * Tests saving a database as four part files, named after a base path with .0 to .3 appended, and
 * loading it back, along with the single-part writer and reader beneath. Part lays out one part
 * file field by field: six UTF-16 magic units, sample count S, the samples, extra-word count X,
 * the extra words then filler up to 1024 words, the mean level, record count R and the raw
 * records. The fixture's Save and Load go through the engine entry points on the base path, while
 * ReadPart writes bytes as part 0 and calls the reader directly. Progress reports are taken from a
 * recorder and picked out by tag.
 */
#include "engine/analysis/database_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/dsp/low_pass.h"
#include "mimicbox/mb_engine.h"
#include "tests/support/engine_reset.h"
#include "tests/support/progress_recorder.h"
#include "tests/support/test_support.h"

namespace mb {
namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;
// Progress tags of the part writer and the part reader, used to pick their reports out of the
// recorder.
constexpr char kWriteTag[] = "MB_TV_WriteMBTVFile";
constexpr char kReadTag[] = "MB_TV_ReadMBTVFile";

// Gives record r words that differ from record to record, a reserved word of r and an offset of 96
// * r, so a memcmp shows lost and misplaced records alike.
SpectrumRecord PatternRecord(int32_t r) {
  SpectrumRecord record;
  for (int32_t w = 0; w < 2 * kHalfStride; ++w)
    record.bands[w] = static_cast<uint16_t>(r * 7919 + w);
  record.bandCount = kBandsPerFrame;
  record.reserved = static_cast<uint16_t>(r);
  record.sampleOffset = 96 * r;
  return record;
}

// A part file field by field, so that each field can be broken on its own.
struct Part {
  // Each default field agrees with the others, so a case that changes one field tests that field
  // alone.
  std::u16string magic = u"MBTV0C";
  int32_t S = 3;
  std::vector<int16_t> samples = {1, -2, 3};
  int32_t X = 0;
  std::vector<uint16_t> extra;
  int16_t mean = 77;
  int32_t R = 2;
  std::vector<SpectrumRecord> records = {PatternRecord(0), PatternRecord(1)};

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes;
    for (char16_t unit : magic) test::AppendRaw(bytes, unit);
    test::AppendRaw(bytes, S);
    for (int16_t s : samples) test::AppendRaw(bytes, s);
    // X is written as given, not taken from extra.size(), so a case can make the two disagree.
    test::AppendRaw(bytes, X);
    for (uint16_t e : extra) test::AppendRaw(bytes, e);
    // Filler tops the extra words up to 1024 and repeats the magic in its first six words; the
    // block is always 2048 bytes, putting the mean at 2068 + 2S, R at 2070 + 2S and the records at
    // 2074 + 2S.
    for (int32_t w = 0; w < 1024 - static_cast<int32_t>(extra.size()); ++w) {
      test::AppendRaw(bytes, uint16_t(w < 6 ? u"MBTV0C"[w] : 0));
    }
    test::AppendRaw(bytes, mean);
    test::AppendRaw(bytes, R);
    for (const SpectrumRecord& r : records) test::AppendRaw(bytes, r);
    return bytes;
  }
};

class DatabaseFiles : public ::testing::Test {
 public:
  test::ProgressRecorder recorder;
  test::TempDir dir;

  // Only TearDown resets the engine; each test sets the state it relies on itself.
  void TearDown() override { test::ResetEngineState(); }

  std::string Base() const { return dir.File("db.mbtv"); }
  std::string PartPath(int k) const { return Base() + "." + std::to_string(k); }
  // Both pass only the base path; the files written and read are that path with .0 to .3 appended,
  // as PartPath builds them.
  bool Save() { return mb_sub_020(test::U16(Base()).c_str(), u""); }
  bool Load() { return mb_sub_002(test::U16(Base()).c_str(), u""); }

  // A database of `samples` samples and `records` records in the engine, saved.
  void MakeDatabase(int32_t samples, int32_t records, int16_t mean = 321) {
    TVSampleCount = samples;
    // A ramp with distinct neighbouring values, so a shifted or misplaced sample shows.
    for (int32_t i = 0; i < samples; ++i) TVSamples[i] = static_cast<int16_t>(i * 37 - 5000);
    TVSpectraCount = records;
    for (int32_t r = 0; r < records; ++r) TVSpectra[r] = PatternRecord(r);
    TVMeanLevel = mean;
  }

  // Writes the bytes as part 0 and reads them into the buffers' start with progress base 0; room
  // defaults to the full capacity of both buffers.
  bool ReadPart(const std::vector<uint8_t>& bytes, int32_t& S, int32_t& R,
                MBTVCapacity room = {kTVCapacity, kTVSpectraCapacity}) {
    test::WriteBytes(PartPath(0), bytes);
    return MB_TV_ReadMBTVFile(PartPath(0), TVSamples, TVSpectra, room, 0, S, R);
  }
};

TEST_F(DatabaseFiles, SaveWritesFourQuartersAndLoadRestoresThem) {
  MakeDatabase(1000, 10);
  ASSERT_TRUE(Save());
  // The base path itself is never written, only its four parts.
  EXPECT_FALSE(std::filesystem::exists(Base()));
  Part expected;
  for (int k = 0; k < 4; ++k) {
    // 1000 samples and 10 records split into parts of 250 samples and 10 / 4 = 2 records each.
    expected.S = 250;
    expected.samples.assign(TVSamples + 250 * k, TVSamples + 250 * (k + 1));
    expected.mean = 321;
    expected.R = 2;
    expected.records = {PatternRecord(2 * k), PatternRecord(2 * k + 1)};
    const auto bytes = test::ReadBytes(PartPath(k));
    // 2074 header bytes, 500 sample bytes and two records make 7390, so each record takes 2408
    // bytes.
    EXPECT_EQ(bytes.size(), 7390u);
    EXPECT_EQ(bytes, expected.Bytes()) << k;
  }

  std::vector<int16_t> samples(TVSamples, TVSamples + 1000);
  std::fill_n(TVSamples, 1000, int16_t{0});
  std::memset(TVSpectra, 0, 10 * sizeof(SpectrumRecord));
  TVMeanLevel = 0;
  ASSERT_TRUE(Load());
  EXPECT_EQ(TVSampleCount, 1000);
  EXPECT_EQ(TVSpectraCount, 8);  // the two records past 4 * 2 are not stored
  EXPECT_EQ(TVMeanLevel, 321);
  EXPECT_EQ(std::vector<int16_t>(TVSamples, TVSamples + 1000), samples);
  for (int32_t r = 0; r < 8; ++r) {
    const SpectrumRecord expectedRecord = PatternRecord(r);
    EXPECT_EQ(std::memcmp(&TVSpectra[r], &expectedRecord, sizeof(SpectrumRecord)), 0) << r;
  }
  // A load's last report carries the high-pass tag at 100 of 100.
  EXPECT_EQ(recorder.All().back(), test::Report(100, 100, "MB_TV_HighPass_ProgressCallBackProc"));
  // The low-passed copy was made from the loaded samples.
  std::vector<int16_t> filtered(1000);
  MB_TV_LowPass(samples.data(), 1000, filtered.data());
  EXPECT_EQ(std::vector<int16_t>(TVFilteredSamples, TVFilteredSamples + 1000), filtered);
}

// A load reads its parts side by side in pieces; what it leaves and reports must be what
// reading the parts one after another gives: the same buffers, the same progress in the same
// order, and, when a part is cut inside its records, the same reports up to the cut.
TEST_F(DatabaseFiles, APieceByPieceLoadEqualsReadingThePartsInOrder) {
  // Parts get 1,300,000 samples and 2,500 records each, and each part yields three read reports.
  constexpr int32_t kSamples = 4 * 1'300'000;  // parts of more than one sample piece
  constexpr int32_t kRecords = 4 * 2'500;       // and of three record chunks
  MakeDatabase(kSamples, kRecords);
  ASSERT_TRUE(Save());
  const std::vector<int16_t> samples(TVSamples, TVSamples + kSamples);
  // The parts one after another, each to its place, with their progress bases.
  auto readInOrder = [&](int32_t parts) {
    recorder.Reset();
    for (int32_t k = 0; k < parts; ++k) {
      int32_t S = 0;
      int32_t R = 0;
      // Part k goes to sample k * 1,300,000 and record k * 2,500, with the room left from there
      // and progress base 25 * k, as a load places it.
      const int32_t samplesAt = k * kSamples / 4;
      const int32_t recordsAt = k * kRecords / 4;
      // A failing part stops the sequence, so only reports up to the failure are kept.
      if (!MB_TV_ReadMBTVFile(PartPath(k), TVSamples + samplesAt, TVSpectra + recordsAt,
                              {kTVCapacity - samplesAt, kTVSpectraCapacity - recordsAt}, 25 * k,
                              S, R))
        break;
    }
    return recorder.Of(kReadTag);
  };
  const Pairs inOrder = readInOrder(4);
  ASSERT_EQ(inOrder.size(), 4u * 3);
  std::fill_n(TVSamples, kSamples, int16_t{0});
  std::memset(TVSpectra, 0, kRecords * sizeof(SpectrumRecord));
  recorder.Reset();
  ASSERT_TRUE(Load());
  // The same pairs in the same order, although the load reads its parts side by side.
  EXPECT_EQ(recorder.Of(kReadTag), inOrder);
  EXPECT_EQ(TVSampleCount, kSamples);
  ASSERT_EQ(TVSpectraCount, kRecords);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), TVSamples));
  for (int32_t r = 0; r < kRecords; ++r) {
    const SpectrumRecord expected = PatternRecord(r);
    ASSERT_EQ(std::memcmp(&TVSpectra[r], &expected, sizeof(SpectrumRecord)), 0) << r;
  }

  // Part 2 cut inside its second record chunk.
  const auto part2 = test::ReadBytes(PartPath(2));
  // Dropping the last 1000 of 2,500 records leaves 1,500, so the cut falls inside the second
  // chunk.
  test::WriteBytes(PartPath(2), std::vector<uint8_t>(part2.begin(), part2.end() - 1000 * sizeof(SpectrumRecord)));
  const Pairs cutInOrder = readInOrder(4);
  // Parts 0 and 1 give three reports each, part 2 gives one before it fails, and part 3 is never
  // reached.
  ASSERT_EQ(cutInOrder.size(), 2u * 3 + 1);
  recorder.Reset();
  EXPECT_FALSE(Load());
  EXPECT_EQ(recorder.Of(kReadTag), cutInOrder);
  // A failed load leaves both counts at zero rather than what the parts read so far held.
  EXPECT_EQ(TVSampleCount, 0);
  EXPECT_EQ(TVSpectraCount, 0);
}

TEST_F(DatabaseFiles, RecordProgressPerChunkAndRemainder) {
  struct Case {
    int32_t R;
    int32_t base;
    Pairs expected;
  };
  // For R = 3000 and base 25, 494 is 25 percent of 1976, the next report is 256 further on, and
  // the last is base + 25 of 100; base 0 starts at 0. R = 1024 gives a single 0-of-0 report and R
  // = 0 none.
  const std::vector<Case> cases = {
      {3000, 25, {{494, 1976}, {750, 1976}, {50, 100}}},
      {3000, 0, {{0, 1976}, {256, 1976}, {25, 100}}},
      {1024, 50, {{0, 0}}},
      {0, 75, {}},
  };
  std::vector<SpectrumRecord> records(3000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.R);
    recorder.Reset();
    // Writes 10 samples and c.R records at base c.base, then reads them back with the same base;
    // writer and reader must report alike.
    ASSERT_TRUE(MB_TV_WriteMBTVFile(PartPath(0), TVSamples, 10, records.data(), c.R, 5, c.base));
    int32_t S = 0;
    int32_t R = 0;
    ASSERT_TRUE(MB_TV_ReadMBTVFile(PartPath(0), TVSamples, TVSpectra,
                                   {kTVCapacity, kTVSpectraCapacity}, c.base, S, R));
    EXPECT_EQ(R, c.R);
    EXPECT_EQ(recorder.Of(kWriteTag), c.expected);
    EXPECT_EQ(recorder.Of(kReadTag), c.expected);
  }
}

TEST_F(DatabaseFiles, PartsThatMustBeRefused) {
  struct Case {
    const char* name;
    void (*change)(Part&);
  };
  // S must lie between 0 and the sample capacity and X between 0 and 1024; an R or S larger than
  // the data present leaves the file too short.
  const std::vector<Case> cases = {
      {"negative sample count", [](Part& p) { p.S = -1; }},
      {"sample count past the buffer", [](Part& p) { p.S = kTVCapacity + 1; }},
      {"extra-word count -1", [](Part& p) { p.X = -1; }},
      {"extra-word count 1025", [](Part& p) { p.X = 1025; }},
      {"fewer records than claimed", [](Part& p) { p.R = 3; }},
      {"fewer samples than claimed", [](Part& p) { p.S = 4000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Part part;
    c.change(part);
    int32_t S = -9;
    int32_t R = -9;
    EXPECT_FALSE(ReadPart(part.Bytes(), S, R));
  }
  // Each of the six magic units is checked on its own.
  for (int unit = 0; unit < 6; ++unit) {
    SCOPED_TRACE(unit);
    Part part;
    part.magic[unit] = u'x';
    int32_t S = 0;
    int32_t R = 0;
    EXPECT_FALSE(ReadPart(part.Bytes(), S, R));
  }
}

TEST_F(DatabaseFiles, PartsThatLoadDespiteOddFields) {
  struct Case {
    const char* name;
    void (*change)(Part&);
    int32_t records;
  };
  // Negative R reads as no records, extra words are skipped, and S = 0 is a valid part.
  const std::vector<Case> cases = {
      {"as written", [](Part&) {}, 2},
      {"extra words",
       [](Part& p) {
         p.X = 3, p.extra = {9, 9, 9};
       },
       2},
      {"all extra words", [](Part& p) { p.X = 1024, p.extra.assign(1024, 5); }, 2},
      {"negative record count: no records", [](Part& p) { p.R = -5, p.records.clear(); }, 0},
      {"no samples", [](Part& p) { p.S = 0, p.samples.clear(); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Part part;
    c.change(part);
    int32_t S = -1;
    int32_t R = -1;
    ASSERT_TRUE(ReadPart(part.Bytes(), S, R));
    EXPECT_EQ(S, part.S);
    EXPECT_EQ(R, c.records);
    // The reader stores the part's mean level in the engine.
    EXPECT_EQ(TVMeanLevel, 77);
  }
  // The filler is not checked.
  auto bytes = Part().Bytes();
  // Byte 26 is the first filler word, a copy of the magic, and byte 126 lies further into the
  // filler; neither change is refused.
  bytes[16 + 6 + 4 + 100] ^= 0x5A;
  bytes[16 + 6 + 4] ^= 0x01;
  int32_t S = 0;
  int32_t R = 0;
  EXPECT_TRUE(ReadPart(bytes, S, R));
}

TEST_F(DatabaseFiles, TruncationAtEveryFieldAndInsideTheRecordsIsRefused) {
  Part part;
  part.X = 2;
  part.extra = {4, 4};
  const auto bytes = part.Bytes();
  const size_t twoS = 2 * part.samples.size();
  std::set<size_t> lengths;
  // Offsets follow the layout: 12 after the magic, 16 after S, 20 + 2S after X, 2068 + 2S after
  // the 1024 words, 2070 + 2S after the mean, 2074 + 2S after R, then one 2408-byte record.
  for (size_t boundary :
       {size_t{0}, size_t{12}, size_t{16}, 16 + twoS, 20 + twoS, 24 + twoS, 2068 + twoS,
        2070 + twoS, 2074 + twoS, 2074 + twoS + 2408, bytes.size()}) {
    // boundary - 1 wraps for 0 and, like the full size, is dropped by the check below, so only
    // lengths short of the whole file are tried.
    for (size_t near : {boundary - 1, boundary, boundary + 1}) {
      if (near < bytes.size()) lengths.insert(near);
    }
  }
  // Steps of 241 bytes probe cuts inside the records.
  for (size_t inside = 2074 + twoS; inside < bytes.size(); inside += 241) lengths.insert(inside);
  for (size_t length : lengths) {
    int32_t S = 0;
    int32_t R = 0;
    ASSERT_FALSE(ReadPart(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length), S, R))
        << length;
  }
}

TEST_F(DatabaseFiles, RecordCountIsClampedToTheCapacity) {
  Part part;
  // 300,000 records are claimed, more than the buffer holds, with none in the bytes.
  part.R = 300'000;
  part.records.clear();
  // Sparse: the 266,666 zero records take no disk space.
  test::WriteBytes(PartPath(0), part.Bytes());
  // truncate extends the file with zeros to exactly a full capacity's worth of records.
  ASSERT_EQ(truncate(PartPath(0).c_str(),
                     static_cast<off_t>(part.Bytes().size() +
                                        int64_t{kTVSpectraCapacity} * sizeof(SpectrumRecord))),
            0);
  int32_t S = 0;
  int32_t R = 0;
  ASSERT_TRUE(MB_TV_ReadMBTVFile(PartPath(0), TVSamples, TVSpectra,
                                 {kTVCapacity, kTVSpectraCapacity}, 0, S, R));
  // The count is clamped to the capacity rather than refused, and the zeros are read in.
  EXPECT_EQ(R, kTVSpectraCapacity);
  EXPECT_EQ(TVSpectra[kTVSpectraCapacity - 1].sampleOffset, 0);
}

TEST_F(DatabaseFiles, LoadFailsWithBothCountsZero) {
  MakeDatabase(1000, 12);
  ASSERT_TRUE(Save());
  // A good save and load first put nonzero counts in the engine, so the zeros checked below come
  // from the failure.
  ASSERT_TRUE(Load());

  struct Case {
    const char* name;
    void (*breakParts)(const DatabaseFiles&);
  };
  const std::vector<Case> cases = {
      {"missing part", [](const DatabaseFiles& t) { std::filesystem::remove(t.PartPath(3)); }},
      {"fifth magic unit",
       [](const DatabaseFiles& t) {
         auto bytes = test::ReadBytes(t.PartPath(1));
         // Byte 8 is the low byte of the fifth magic unit.
         bytes[8] = '1';
         test::WriteBytes(t.PartPath(1), bytes);
       }},
      {"truncated last part",
       [](const DatabaseFiles& t) {
         auto bytes = test::ReadBytes(t.PartPath(3));
         bytes.pop_back();
         test::WriteBytes(t.PartPath(3), bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case saves afresh, so earlier breaks don't carry over.
    MakeDatabase(1000, 12);
    ASSERT_TRUE(Save());
    c.breakParts(*this);
    EXPECT_FALSE(Load());
    EXPECT_EQ(TVSampleCount, 0);
    EXPECT_EQ(TVSpectraCount, 0);
  }
}

TEST_F(DatabaseFiles, PartsThatWouldOverrunTheBuffersFailTheLoad) {
  struct Case {
    const char* name;
    int32_t S;
    int32_t R;
  };
  // Four parts of these counts do not fit once placed one after another.
  for (const Case c : {Case{"samples", 6'500'000, 1}, Case{"records", 1, 90'000}}) {
    SCOPED_TRACE(c.name);
    Part part;
    part.S = c.S;
    part.samples.clear();
    part.R = c.R;
    part.records.clear();
    for (int k = 0; k < 4; ++k) {
      // Header with samples and records as sparse zeros.
      std::vector<uint8_t> header = part.Bytes();
      // Samples start after the 12 magic bytes and the 4-byte S.
      const size_t samplesAt = 16;
      std::vector<uint8_t> bytes(header.begin(), header.begin() + samplesAt);
      // 2S zero bytes stand in the samples' place; the rest of the header follows, and truncate
      // then appends R zero records.
      bytes.resize(samplesAt + 2 * size_t(c.S), 0);
      bytes.insert(bytes.end(), header.begin() + samplesAt, header.end());
      test::WriteBytes(PartPath(k), bytes);
      ASSERT_EQ(truncate(PartPath(k).c_str(),
                         static_cast<off_t>(bytes.size() + size_t(c.R) * sizeof(SpectrumRecord))),
                0);
    }
    EXPECT_FALSE(Load());
    EXPECT_EQ(TVSampleCount, 0);
    EXPECT_EQ(TVSpectraCount, 0);
  }
}

TEST_F(DatabaseFiles, AFailedSaveLeavesNoPartOfIt) {
  MakeDatabase(1000, 8);
  ASSERT_TRUE(Save());
  // The third part file cannot be created: the new first two go again, and no mix remains.
  std::filesystem::remove(PartPath(2));
  // A directory at part 2's path makes creating that file fail.
  std::filesystem::create_directory(PartPath(2));
  MakeDatabase(2000, 8);
  EXPECT_FALSE(Save());
  EXPECT_FALSE(std::filesystem::exists(PartPath(0)));
  EXPECT_FALSE(std::filesystem::exists(PartPath(1)));
  EXPECT_TRUE(std::filesystem::is_directory(PartPath(2)));  // not ours to remove
  // With parts 0 and 1 gone, nothing complete is left to load.
  EXPECT_FALSE(Load());
  // A short write (a full disk) at every point of a save: tests/reliability/database_faults_test.
}

// A path of exactly `units` UTF-16 code units under `dir`, twice as many bytes as units in
// UTF-8 or more: short folders (made here) of characters outside the basic plane, which take
// two code units and four bytes each.
std::string PathOfUnits(const std::filesystem::path& dir, size_t units) {
  const std::string smile = "\xF0\x9F\x98\x80";
  std::string path = dir.string();
  // Counts the directory's bytes as units, which holds for an ASCII directory.
  size_t used = path.size();
  // Adds folders of four such characters, 1 + 8 units each, while one more still leaves over 12
  // units for the last name, creating each so the path exists.
  while (used + 1 + 8 + 12 < units) {
    path += "/" + smile + smile + smile + smile;  // 1 + 8 units
    used += 9;
    std::filesystem::create_directory(path);
  }
  path += "/";
  ++used;
  // Fills the rest two units at a time and a leftover odd unit with a, hitting units exactly.
  while (used + 2 <= units) {
    path += smile;
    used += 2;
  }
  if (used < units) path += "a";
  return path;
}

// UTF-8 to UTF-16, surrogate pairs included (the shared helper takes ASCII only).
std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // The leading byte alone gives the sequence length; the input is taken to be well-formed.
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // The mask 0x7F >> length keeps the lead byte's payload bits: 5 for two bytes, 4 for three, 3
    // for four.
    uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    // Code points past the basic plane become a surrogate pair; 0x10000, for example, gives 0xD800
    // then 0xDC00.
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

TEST_F(DatabaseFiles, BaseNamesLongerThan1020UnitsFailSaveAndLoad) {
  MakeDatabase(1000, 4);
  const std::string fits = PathOfUnits(dir.path(), 1020);
  ASSERT_EQ(Utf16(fits).size(), 1020u);
  // Over 1600 bytes in UTF-8, so the limit is counted in units, not bytes.
  ASSERT_GT(fits.size(), 1600u);  // longer in bytes than the limit in units
  EXPECT_TRUE(mb_sub_020(Utf16(fits).c_str(), u""));
  EXPECT_TRUE(mb_sub_002(Utf16(fits).c_str(), u""));

  const std::string tooLong = PathOfUnits(dir.path(), 1021);
  // One unit more: the save refuses before writing any part.
  EXPECT_FALSE(mb_sub_020(Utf16(tooLong).c_str(), u""));
  EXPECT_FALSE(std::filesystem::exists(tooLong + ".0"));
  // Even with valid parts in place, the load refuses the long base.
  std::filesystem::copy_file(fits + ".0", tooLong + ".0");
  std::filesystem::copy_file(fits + ".1", tooLong + ".1");
  std::filesystem::copy_file(fits + ".2", tooLong + ".2");
  std::filesystem::copy_file(fits + ".3", tooLong + ".3");
  EXPECT_FALSE(mb_sub_002(Utf16(tooLong).c_str(), u""));
  EXPECT_EQ(TVSampleCount, 0);
}

}  // namespace
}  // namespace mb
