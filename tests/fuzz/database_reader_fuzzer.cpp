// The database part reader under arbitrary files. The input holds up to four part files
// separated by kPartMarker; parts beyond those given are missing.
//
// Invariants: a single part read into a small room never writes past it and never reports
// more than it; a failed load leaves TVSampleCount and TVSpectraCount at 0; a successful one
// reports counts within the capacities. (What the records of a loaded file may hold is
// translated in tests/reliability, where the synthesis workers' polling costs less.)
#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/analysis/database_files.h"
#include "engine/core/capacities.h"
#include "engine/core/engine_state.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

using mb::fuzz::Require;

constexpr std::string_view kPartMarker = "#PART#";
constexpr int32_t kParts = 4;
constexpr int16_t kSampleCanary = 0x5A5A;
constexpr uint8_t kRecordCanary = 0xA5;

std::vector<std::string_view> SplitParts(std::string_view input) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < kParts) {
    const size_t at = input.find(kPartMarker);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kPartMarker.size());
  }
  parts.push_back(input);
  return parts;
}

std::string WritePart(const std::string& name, std::string_view bytes) {
  return mb::fuzz::WriteInput(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// One part into a room of 64 samples and 3 records, with guards behind both.
void ReadOnePart(const std::string& path) {
  const mb::MBTVCapacity room{64, 3};
  std::vector<int16_t> samples(room.samples + 32, kSampleCanary);
  std::vector<mb::SpectrumRecord> records(room.records + 1);
  auto* recordBytes = reinterpret_cast<uint8_t*>(records.data());
  std::fill_n(recordBytes, records.size() * sizeof(mb::SpectrumRecord), kRecordCanary);
  int32_t sampleCount = -1;
  int32_t recordCount = -1;
  const bool read = mb::MB_TV_ReadMBTVFile(path, samples.data(), records.data(), room, 0, sampleCount,
                                           recordCount);
  if (read) {
    Require(sampleCount >= 0 && sampleCount <= room.samples, "part sample count within its room");
    Require(recordCount >= 0 && recordCount <= room.records, "part record count within its room");
  }
  Require(std::all_of(samples.begin() + room.samples, samples.end(), [](int16_t s) { return s == kSampleCanary; }),
          "no sample written past the room");
  Require(std::all_of(recordBytes + room.records * sizeof(mb::SpectrumRecord),
                      recordBytes + records.size() * sizeof(mb::SpectrumRecord),
                      [](uint8_t b) { return b == kRecordCanary; }),
          "no record written past the room");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> parts = SplitParts({reinterpret_cast<const char*>(data), size});
  const std::string base = mb::fuzz::FuzzFolder() + "/db";
  for (int32_t k = 0; k < kParts; ++k) {
    const std::string name = "db." + std::to_string(k);
    if (k < static_cast<int32_t>(parts.size())) {
      WritePart(name, parts[k]);
    } else {
      std::remove((base + "." + std::to_string(k)).c_str());
    }
  }
  ReadOnePart(base + ".0");

  mb::TVSampleCount = -1;
  mb::TVSpectraCount = -1;
  if (mb::MB_TV_LoadDatabase(base)) {
    Require(mb::TVSampleCount >= 0 && mb::TVSampleCount <= mb::kTVCapacity, "sample count within capacity");
    Require(mb::TVSpectraCount >= 0 && mb::TVSpectraCount <= mb::kTVSpectraCapacity, "record count within capacity");
  } else {
    Require(mb::TVSampleCount == 0 && mb::TVSpectraCount == 0, "a failed load leaves both counts at 0");
  }
  return 0;
}
