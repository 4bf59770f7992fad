#include "engine/analysis/database_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>
#include <thread>

#include "engine/analysis/database_memory.h"
#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"
#include "engine/core/start_failure.h"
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

namespace {

// ---- Reading. A part's header is read first; its bulk (samples, then records) is cut into
// pieces that any reader may take, so that the parts of a load are read side by side, while
// the caller reports the progress of each part in order, exactly as one reader would.

// An open part, read at explicit offsets (safe from several threads at once).
class PartFile {
 public:
  PartFile() = default;
  ~PartFile() {
    if (fd_ >= 0) close(fd_);
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool Open(const std::string& name) {
    fd_ = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
  }
  // True when all `bytes` bytes at `offset` were read.
  bool ReadAt(int64_t offset, void* data, size_t bytes) const {
    char* to = static_cast<char*>(data);
    while (bytes > 0) {
      const ssize_t got = pread(fd_, to, bytes, offset);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      to += got;
      bytes -= static_cast<size_t>(got);
      offset += got;
    }
    return true;
  }

 private:
  int fd_ = -1;
};

// What a part's header says. `valid` when every check passed; `meanRead` once the mean level
// was read (a later check may still fail: the level is taken all the same, as a reader going
// through the file in order would).
struct PartLayout {
  bool valid = false;
  bool meanRead = false;
  int16_t mean = 0;
  int32_t sampleCount = 0;
  int32_t recordCount = 0;
};

template <typename T>
bool ReadField(const PartFile& file, int64_t offset, T& value) {
  return file.ReadAt(offset, &value, sizeof value);
}

// The header checks of MB_TV_ReadMBTVFile. The samples are not read here; a file that ends
// inside them ends before the extra-word count, which is.
PartLayout ReadLayout(const PartFile& file, MBTVCapacity room) {
  PartLayout layout;
  char16_t magic[MB_FILE_MAGIC_UNITS];
  if (!file.ReadAt(0, magic, sizeof magic) || !std::equal(kMagic.begin(), kMagic.end(), magic))
    return layout;
  int32_t S = 0;
  if (!ReadField(file, MB_TV_FILE_SAMPLE_COUNT_OFFSET, S) || S < 0 || S > room.samples)
    return layout;
  // The extra words and the filler always fill 1024 words together; neither is checked.
  int32_t X = 0;
  if (!ReadField(file, MB_TV_FILE_SAMPLES_OFFSET + int64_t{2} * S, X) || X < 0 || X > kFillerWords)
    return layout;
  if (!ReadField(file, MB_TV_FILE_MEAN_LEVEL_OFFSET(int64_t{S}), layout.mean)) return layout;
  layout.meanRead = true;
  int32_t R = 0;
  if (!ReadField(file, MB_TV_FILE_RECORD_COUNT_OFFSET(int64_t{S}), R)) return layout;
  R = std::clamp(R, 0, kTVSpectraCapacity);
  if (R > room.records) return layout;
  layout.sampleCount = S;
  layout.recordCount = R;
  layout.valid = true;
  return layout;
}

// Where a part's bulk goes.
struct PartTarget {
  int16_t* samples;
  SpectrumRecord* records;
};

// One stretch of a part's bulk. State: kWaiting, taken by a reader, then read or failed.
struct Piece {
  const PartFile* file;
  int64_t offset;
  char* data;
  size_t bytes;
  std::atomic<uint8_t> state{0};
};
constexpr uint8_t kWaiting = 0, kTaken = 1, kRead = 2, kFailed = 3;
constexpr int64_t kSamplePieceBytes = int64_t{2} << 20;

// Reads the pieces in order of their index, on up to `helpers` helper threads and on the
// caller while it waits for a piece. Helpers that cannot be started are done without: the
// caller then reads their share. The destructor stops the helpers after the piece in hand and
// joins them.
class PieceReader {
 public:
  PieceReader(Piece* pieces, int32_t count, int32_t helpers) : pieces_(pieces), count_(count) {
    for (int32_t h = 0; h < std::min(helpers, kMaxHelpers); ++h) {
      if (!MB_StartThread(helpers_[h], [this] {
             while (!stop_.load(std::memory_order_relaxed) && ReadNext()) {
             }
           }).empty())
        break;
    }
  }
  ~PieceReader() {
    stop_.store(true, std::memory_order_relaxed);
    for (std::thread& helper : helpers_) {
      if (helper.joinable()) helper.join();
    }
  }
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  // True once piece i is read; the caller reads pieces up to it that nobody has taken.
  bool Await(int32_t i) {
    std::atomic<uint8_t>& state = pieces_[i].state;
    while (state.load(std::memory_order_acquire) == kWaiting) ReadNext();
    uint8_t now;
    while ((now = state.load(std::memory_order_acquire)) == kTaken) state.wait(kTaken, std::memory_order_acquire);
    return now == kRead;
  }

 private:
  static constexpr int32_t kMaxHelpers = 3;

  // Takes and reads the next piece nobody has taken; false when none is left.
  bool ReadNext() {
    const int32_t i = next_.fetch_add(1, std::memory_order_relaxed);
    if (i >= count_) return false;
    Piece& piece = pieces_[i];
    piece.state.store(kTaken, std::memory_order_relaxed);
    const bool read = piece.file->ReadAt(piece.offset, piece.data, piece.bytes);
    piece.state.store(read ? kRead : kFailed, std::memory_order_release);
    piece.state.notify_all();
    return true;
  }

  Piece* pieces_;
  int32_t count_;
  std::atomic<int32_t> next_{0};
  std::atomic<bool> stop_{false};
  std::thread helpers_[kMaxHelpers];
};

int32_t SamplePieces(const PartLayout& layout) {
  return static_cast<int32_t>((int64_t{2} * layout.sampleCount + kSamplePieceBytes - 1) / kSamplePieceBytes);
}
int32_t RecordPieces(const PartLayout& layout) {
  return (layout.recordCount + kChunkRecords - 1) / kChunkRecords;
}

// The bulk of `count` parts whose headers were read (a part that failed its checks ends the
// reading there), with `helpers` helper threads. Progress (part k's from firstBase + 25k) and
// mean levels go out in part order.
bool ReadParts(int32_t firstBase, const PartFile* files, const PartLayout* layouts,
               const PartTarget* targets, int32_t count, int32_t helpers) {
  int32_t pieceCount = 0;
  for (int32_t k = 0; k < count && layouts[k].valid; ++k)
    pieceCount += SamplePieces(layouts[k]) + RecordPieces(layouts[k]);
  const std::unique_ptr<Piece[]> pieces(new Piece[std::max(pieceCount, 1)]);
  int32_t next = 0;
  for (int32_t k = 0; k < count && layouts[k].valid; ++k) {
    const int64_t sampleBytes = int64_t{2} * layouts[k].sampleCount;
    for (int64_t at = 0; at < sampleBytes; at += kSamplePieceBytes) {
      Piece& piece = pieces[next++];
      piece.file = &files[k];
      piece.offset = MB_TV_FILE_SAMPLES_OFFSET + at;
      piece.data = reinterpret_cast<char*>(targets[k].samples) + at;
      piece.bytes = static_cast<size_t>(std::min(kSamplePieceBytes, sampleBytes - at));
    }
    for (int32_t w = 0; w < layouts[k].recordCount; w += kChunkRecords) {
      Piece& piece = pieces[next++];
      piece.file = &files[k];
      piece.offset = MB_TV_FILE_RECORDS_OFFSET(int64_t{layouts[k].sampleCount}) +
                     int64_t{w} * static_cast<int64_t>(sizeof(SpectrumRecord));
      piece.data = reinterpret_cast<char*>(targets[k].records + w);
      piece.bytes = sizeof(SpectrumRecord) * std::min(kChunkRecords, layouts[k].recordCount - w);
    }
  }

  PieceReader reader(pieces.get(), pieceCount, helpers);
  int32_t first = 0;  // the part's first piece
  for (int32_t k = 0; k < count; ++k) {
    const PartLayout& layout = layouts[k];
    if (layout.meanRead) TVMeanLevel = layout.mean;
    if (!layout.valid) return false;
    const int32_t samplePieces = SamplePieces(layout);
    for (int32_t i = first; i < first + samplePieces; ++i) {
      if (!reader.Await(i)) return false;
    }
    const int32_t firstRecordPiece = first + samplePieces;
    const bool records = TransferRecords(layout.recordCount, firstBase + 25 * k, kReadTag, [&](int32_t w, int32_t) {
      return reader.Await(firstRecordPiece + w / kChunkRecords);
    });
    if (!records) return false;
    first = firstRecordPiece + RecordPieces(layout);
  }
  return true;
}

}  // namespace

bool MB_TV_ReadMBTVFile(const std::string& name, int16_t* samples, SpectrumRecord* records,
                        MBTVCapacity room, int32_t progressBase, int32_t& sampleCount,
                        int32_t& recordCount) {
  sampleCount = 0;
  recordCount = 0;
  PartFile file;
  if (!file.Open(name)) return false;
  const PartLayout layout = ReadLayout(file, room);
  const PartTarget target{samples, records};
  if (!ReadParts(progressBase, &file, &layout, &target, 1, 0)) return false;
  sampleCount = layout.sampleCount;
  recordCount = layout.recordCount;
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
  MB_TV_AdviseHugePages();
  PartFile files[kParts];
  PartLayout layouts[kParts];
  PartTarget targets[kParts];
  int32_t S = 0;
  int32_t R = 0;
  int32_t opened = 0;  // parts whose header was read, the last possibly failing its checks
  for (int32_t k = 0; k < kParts; ++k) {
    // Part k goes to k times the previous part's counts.
    const int64_t samplePosition = int64_t{k} * S;
    const int64_t recordPosition = int64_t{k} * R;
    if (samplePosition > kTVCapacity || recordPosition > kTVSpectraCapacity) break;
    const MBTVCapacity room{static_cast<int32_t>(kTVCapacity - samplePosition),
                            static_cast<int32_t>(kTVSpectraCapacity - recordPosition)};
    if (!files[k].Open(PartName(base, k))) break;
    layouts[k] = ReadLayout(files[k], room);
    targets[k] = {TVSamples + samplePosition, TVSpectra + recordPosition};
    ++opened;
    if (!layouts[k].valid) break;
    S = layouts[k].sampleCount;
    R = layouts[k].recordCount;
  }
  // One reader per processor, the caller being one of them.
  const int32_t helpers = static_cast<int32_t>(std::thread::hardware_concurrency()) - 1;
  if (!ReadParts(0, files, layouts, targets, opened, helpers) || opened < kParts) return false;
  // The counts cover four times the last part: they must describe the buffers' contents.
  if (int64_t{kParts} * S > kTVCapacity || int64_t{kParts} * R > kTVSpectraCapacity) return false;
  TVSampleCount = kParts * S;
  TVSpectraCount = kParts * R;
  MB_ReportProgress(100, 100, MB_TAG_TV_HIGH_PASS);
  MB_TV_LowPass(TVSamples, TVSampleCount, TVFilteredSamples);
  return true;
}

}  // namespace mb
