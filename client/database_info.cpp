/*
 * Tells what a stored database holds by reading the header of each part file directly, without
 * loading it. For each part, ReadPart checks the magic, then reads the sample count. From that
 * count it finds the filler count, the mean level and the record count, and it requires the file
 * to be at least as long as those counts imply. ReadDatabaseInfo adds the parts up in order and
 * stops at the first one that fails.
 */
#include "client/database_info.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "mimicbox/mb_limits.h"

namespace mb::client {

namespace {

constexpr std::u16string_view kMagic = MB_TV_FILE_MAGIC;

template <typename T>
bool ReadAt(std::ifstream& in, int64_t offset, T& value) {
  in.seekg(offset);
  // Reads the raw bytes of `value` in the machine's byte order, and returns false when the seek or
  // the read fails.
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

// The header of one part; nothing when the file is missing, is not a part or is shorter than
// its counts say.
std::optional<DatabasePart> ReadPart(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  char16_t magic[MB_FILE_MAGIC_UNITS];
  DatabasePart part;
  if (!ReadAt(in, 0, magic) || !std::equal(kMagic.begin(), kMagic.end(), magic) ||
      !ReadAt(in, MB_TV_FILE_SAMPLE_COUNT_OFFSET, part.samples) || part.samples < 0)
    return std::nullopt;
  // Widened to 64 bits, so that 2 * samples in the offsets cannot overflow 32 bits.
  const int64_t samples = part.samples;
  int32_t extraWords = 0;
  // The filler count sits just after the samples and must lie between 0 and
  // MB_TV_FILE_FILLER_WORDS. The mean level and the record count follow at offsets that depend on
  // the sample count.
  if (!ReadAt(in, MB_TV_FILE_SAMPLES_OFFSET + 2 * samples, extraWords) || extraWords < 0 ||
      extraWords > MB_TV_FILE_FILLER_WORDS ||
      !ReadAt(in, MB_TV_FILE_MEAN_LEVEL_OFFSET(samples), part.meanLevel) ||
      !ReadAt(in, MB_TV_FILE_RECORD_COUNT_OFFSET(samples), part.records))
    return std::nullopt;
  part.records = std::clamp(part.records, 0, MB_TV_SPECTRA_CAPACITY);
  std::error_code error;
  part.bytes = std::filesystem::file_size(name, error);
  const int64_t whole =
      MB_TV_FILE_RECORDS_OFFSET(samples) + int64_t{MB_TV_FILE_RECORD_BYTES} * part.records;
  // A file_size error, or a file shorter than the header plus every record it claims, rejects the
  // part.
  if (error || part.bytes < static_cast<uintmax_t>(whole)) return std::nullopt;
  return part;
}

}  // namespace

std::string DatabasePartName(const std::string& base, int k) {
  // For example, base "x.mbtv" with k = 2 gives "x.mbtv.2".
  return base + "." + std::to_string(k);
}

DatabaseInfo ReadDatabaseInfo(const std::string& base) {
  DatabaseInfo info;
  for (int k = 0; k < MB_TV_FILE_PARTS; ++k) {
    const std::string name = DatabasePartName(base, k);
    const auto part = ReadPart(name);
    if (!part) {
      // The totals read so far stay partial and `present` stays false.
      info.missingPart = name;
      return info;
    }
    info.parts[k] = *part;
    info.samples += part->samples;
    info.records += part->records;
    info.bytes += part->bytes;
  }
  info.present = true;
  info.meanLevel = info.parts[0].meanLevel;
  return info;
}

}  // namespace mb::client
