#include "client/database_space.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>

#include "mimicbox/mb_file_formats.h"
#include "mimicbox/mb_limits.h"

namespace mb::client {

namespace {

// The build cuts the voice into slices and makes one record every few samples of each, a
// record spanning two frames apart (the last ones partly silent).
constexpr int64_t kSlices = MB_TV_BUILD_SLICES;
constexpr int64_t kRecordStride = MB_TV_RECORD_STEP;
constexpr int64_t kFrameSpacing = MB_RECORD_SECOND_FRAME_OFFSET;

int64_t RecordCount(int64_t samples) {
  const int64_t slice = samples / kSlices;
  const int64_t perSlice = slice >= kFrameSpacing ? (slice - kFrameSpacing) / kRecordStride + 1 : 0;
  return std::min<int64_t>(kSlices * perSlice, MB_TV_SPECTRA_CAPACITY);
}

}  // namespace

int64_t DatabaseBytes(int64_t voiceSamples) {
  const int64_t samples = std::clamp<int64_t>(voiceSamples, 0, MB_TV_READ_LIMIT);
  // Each part holds a quarter of the samples and of the records behind a fixed header.
  const int64_t partSamples = samples / MB_TV_FILE_PARTS;
  const int64_t partRecords = RecordCount(samples) / MB_TV_FILE_PARTS;
  return MB_TV_FILE_PARTS *
         (MB_TV_FILE_RECORDS_OFFSET(partSamples) + MB_TV_FILE_RECORD_BYTES * partRecords);
}

bool HasRoomFor(const std::string& path, int64_t bytes, std::string& reason) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
  while (!folder.empty() && !std::filesystem::is_directory(folder, error) &&
         folder != folder.root_path())
    folder = folder.parent_path();
  struct statvfs space {};
  if (folder.empty() || statvfs(folder.c_str(), &space) != 0)
    return true;  // cannot tell: let the write say
  const int64_t available =
      static_cast<int64_t>(space.f_bavail) * static_cast<int64_t>(space.f_frsize);
  if (available >= bytes) return true;
  reason = "the disk holding " + folder.string() + " has " + Megabytes(available) +
           " free; the database needs " + Megabytes(bytes);
  return false;
}

std::string Megabytes(int64_t bytes) {
  return std::to_string((bytes + 500'000) / 1'000'000) + " MB";
}

}  // namespace mb::client
