#include "engine/analysis/database_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"
#include "engine/dsp/low_pass.h"
#include "engine/files/file_handle.h"
#include "mimicbox/mb_file_formats.h"
#include "mimicbox/mb_reports.h"

namespace mb {

namespace {

constexpr int32_t kParts = MB_TV_FILE_PARTS;
constexpr int32_t kFillerWords = MB_TV_FILE_FILLER_WORDS;
constexpr int32_t kChunkRecords = 1024;
constexpr std::u16string_view kMagic = MB_TV_FILE_MAGIC;
static_assert(kMagic.size() == MB_FILE_MAGIC_UNITS);
static_assert(sizeof(SpectrumRecord) == MB_TV_FILE_RECORD_BYTES, "records are stored byte for byte");
constexpr char kWriteTag[] = MB_TAG_TV_WRITE_FILE;
constexpr char kReadTag[] = MB_TAG_TV_READ_FILE;

std::string PartName(const std::string& base, int32_t k) { return base + "." + std::to_string(k); }

// Length of a UTF-8 text in UTF-16 code units: every sequence is one unit, except the
// four-byte ones, which become surrogate pairs.
size_t Utf16Length(const std::string& utf8) {
  size_t units = 0;
  for (unsigned char byte : utf8) {
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

bool BaseNameFits(const std::string& base) { return Utf16Length(base) <= kMaxDatabaseBaseName; }

// Chunked record transfer with the progress rule shared by writing and reading: a report per
// 1024 records against R - 1024, then one (base + 25, 100) for any remainder.
template <typename Transfer>
bool TransferRecords(int32_t R, int32_t progressBase, const char* tag, Transfer transfer) {
  int32_t w = 0;
  const int32_t total = R - kChunkRecords;
  for (; w <= R - kChunkRecords; w += kChunkRecords) {
    if (!transfer(w, kChunkRecords)) return false;
    const int64_t done = (int64_t{total} * progressBase) / 100 + w / 4;
    MB_ReportProgress(static_cast<int32_t>(done), total, tag);
  }
  if (R - w > 0) {
    if (!transfer(w, R - w)) return false;
    MB_ReportProgress(progressBase + 25, 100, tag);
  }
  return true;
}

}  // namespace

namespace {

enum class PartWrite { kNotCreated, kFailed, kWritten };

PartWrite WritePart(const std::string& name, const int16_t* samples, int32_t sampleCount,
                    const SpectrumRecord* records, int32_t recordCount, int16_t meanLevel,
                    int32_t progressBase) {
  FileHandle file(name, "wb");
  if (!file) return PartWrite::kNotCreated;
  char16_t filler[kFillerWords] = {};
  std::copy(kMagic.begin(), kMagic.end(), filler);
  const int32_t extraWords = 0;
  const bool head = file.Write(kMagic.data(), sizeof(char16_t), kMagic.size()) &&
                    file.Write(&sampleCount, sizeof sampleCount, 1) &&
                    (sampleCount <= 0 || file.Write(samples, sizeof(int16_t), sampleCount)) &&
                    file.Write(&extraWords, sizeof extraWords, 1) &&
                    file.Write(filler, sizeof(char16_t), kFillerWords) &&
                    file.Write(&meanLevel, sizeof meanLevel, 1) &&
                    file.Write(&recordCount, sizeof recordCount, 1);
  const bool body =
      head && TransferRecords(recordCount, progressBase, kWriteTag, [&](int32_t w, int32_t n) {
        return file.Write(records + w, sizeof(SpectrumRecord), n);
      });
  return body && file.Close() ? PartWrite::kWritten : PartWrite::kFailed;
}

}  // namespace

bool MB_TV_WriteMBTVFile(const std::string& name, const int16_t* samples, int32_t sampleCount,
                         const SpectrumRecord* records, int32_t recordCount, int16_t meanLevel,
                         int32_t progressBase) {
  return WritePart(name, samples, sampleCount, records, recordCount, meanLevel, progressBase) ==
         PartWrite::kWritten;
}

bool MB_TV_ReadMBTVFile(const std::string& name, int16_t* samples, SpectrumRecord* records,
                        MBTVCapacity room, int32_t progressBase, int32_t& sampleCount,
                        int32_t& recordCount) {
  sampleCount = 0;
  recordCount = 0;
  FileHandle file(name, "rb");
  if (!file) return false;
  char16_t magic[MB_FILE_MAGIC_UNITS];
  if (!file.Read(magic, sizeof(char16_t), MB_FILE_MAGIC_UNITS) || !std::equal(kMagic.begin(), kMagic.end(), magic))
    return false;

  int32_t S = 0;
  if (!file.Read(&S, sizeof S, 1) || S < 0 || S > room.samples) return false;
  if (S > 0 && !file.Read(samples, sizeof(int16_t), S)) return false;

  // The extra words and the filler always fill 1024 words together; neither is checked.
  int32_t X = 0;
  if (!file.Read(&X, sizeof X, 1) || X < 0 || X > kFillerWords) return false;
  char16_t scratch[kFillerWords];
  if (X > 0 && !file.Read(scratch, sizeof(char16_t), X)) return false;
  if (X < kFillerWords && !file.Read(scratch, sizeof(char16_t), kFillerWords - X)) return false;

  if (!file.Read(&TVMeanLevel, sizeof TVMeanLevel, 1)) return false;
  int32_t R = 0;
  if (!file.Read(&R, sizeof R, 1)) return false;
  R = std::clamp(R, 0, kTVSpectraCapacity);
  if (R > room.records) return false;
  const bool body = TransferRecords(R, progressBase, kReadTag, [&](int32_t w, int32_t n) {
    return file.Read(records + w, sizeof(SpectrumRecord), n);
  });
  if (!body) return false;
  sampleCount = S;
  recordCount = R;
  return true;
}

bool MB_TV_SaveDatabase(const std::string& base) {
  if (!BaseNameFits(base)) return false;
  // The old parts go before the first new one is written, and a failed save removes what it
  // wrote: neither a failure nor a killed process ever leaves old and new parts side by side
  // for a later load to take for a database. (unlink, not remove: a folder is not ours.)
  for (int32_t k = 0; k < kParts; ++k) unlink(PartName(base, k).c_str());
  const int32_t S = TVSampleCount / kParts;
  const int32_t R = TVSpectraCount / kParts;
  for (int32_t k = 0; k < kParts; ++k) {
    const PartWrite result = WritePart(PartName(base, k), TVSamples + int64_t{k} * S, S,
                                       TVSpectra + int64_t{k} * R, R, TVMeanLevel, 25 * k);
    if (result != PartWrite::kWritten) {
      const int32_t created = result == PartWrite::kFailed ? k + 1 : k;
      for (int32_t written = 0; written < created; ++written) unlink(PartName(base, written).c_str());
      return false;
    }
  }
  return true;
}

bool MB_TV_LoadDatabase(const std::string& base) {
  TVSampleCount = 0;
  TVSpectraCount = 0;
  if (!BaseNameFits(base)) return false;
  int32_t S = 0;
  int32_t R = 0;
  for (int32_t k = 0; k < kParts; ++k) {
    // Part k goes to k times the previous part's counts.
    const int64_t samplePosition = int64_t{k} * S;
    const int64_t recordPosition = int64_t{k} * R;
    const MBTVCapacity room{
        static_cast<int32_t>(std::max<int64_t>(0, kTVCapacity - samplePosition)),
        static_cast<int32_t>(std::max<int64_t>(0, kTVSpectraCapacity - recordPosition))};
    if (samplePosition > kTVCapacity || recordPosition > kTVSpectraCapacity) return false;
    if (!MB_TV_ReadMBTVFile(PartName(base, k), TVSamples + samplePosition,
                            TVSpectra + recordPosition, room, 25 * k, S, R)) {
      return false;
    }
  }
  // The counts cover four times the last part: they must describe the buffers' contents.
  if (int64_t{kParts} * S > kTVCapacity || int64_t{kParts} * R > kTVSpectraCapacity) return false;
  TVSampleCount = kParts * S;
  TVSpectraCount = kParts * R;
  MB_ReportProgress(100, 100, MB_TAG_TV_HIGH_PASS);
  MB_TV_LowPass(TVSamples, TVSampleCount, TVFilteredSamples);
  return true;
}

}  // namespace mb
