#include "engine/files/voice_files.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/files/file_handle.h"

namespace mb {

namespace {

constexpr char16_t kMBSVMagic[6] = {u'M', u'B', u'S', u'V', u'0', u'2'};
constexpr char16_t kMBFVMagic[6] = {u'M', u'B', u'F', u'V', u'0', u'2'};

bool WriteSamples(FileHandle& file, const char16_t (&magic)[6], const int16_t* samples,
                  int32_t n) {
  return file.Write(magic, sizeof(char16_t), 6) && file.Write(&n, sizeof n, 1) &&
         (n < 1 || file.Write(samples, sizeof(int16_t), static_cast<size_t>(n)));
}

bool ReadMagic(FileHandle& file, const char16_t (&magic)[6]) {
  char16_t units[6];
  if (!file.Read(units, sizeof(char16_t), 6)) return false;
  for (int i = 0; i < 6; ++i) {
    if (units[i] != magic[i]) return false;
  }
  return true;
}

// Reads a count and checks it against the destination's capacity. Readers read the whole
// file before they store anything, so a bad or truncated file never half-replaces a voice.
bool ReadCount(FileHandle& file, int32_t capacity, int32_t& n) {
  return file.Read(&n, sizeof n, 1) && n >= 0 && n <= capacity;
}

}  // namespace

bool MB_SV_WriteMBSVFile(const std::string& path) {
  FileHandle file(path, "wb");
  const int32_t noText = 0;
  return file && WriteSamples(file, kMBSVMagic, SVSamples, SVSampleCount) &&
         file.Write(&noText, sizeof noText, 1) && file.Close();
}

bool MB_FV_WriteMBFVFile(const std::string& path) {
  FileHandle file(path, "wb");
  return file && WriteSamples(file, kMBFVMagic, FVSamples, FVSampleCount) && file.Close();
}

bool MB_SV_ReadMBSVFile(const std::string& path, char16_t* text) {
  FileHandle file(path, "rb");
  int32_t n = 0;
  if (!file || !ReadMagic(file, kMBSVMagic) || !ReadCount(file, kSVCapacity, n)) return false;
  std::vector<int16_t> samples(static_cast<size_t>(n));
  int32_t m = 0;
  if (!file.Read(samples.data(), sizeof(int16_t), samples.size()) ||
      !ReadCount(file, kMBSVTextCapacity, m))
    return false;
  std::vector<char16_t> units(static_cast<size_t>(m));
  if (!file.Read(units.data(), sizeof(char16_t), units.size()) || (m > 0 && text == nullptr))
    return false;
  std::copy(samples.begin(), samples.end(), SVSamples);
  SVSampleCount = n;
  std::copy(units.begin(), units.end(), text);
  return true;
}

bool MB_FV_ReadMBFVFile(int16_t* buffer, int32_t& count, int32_t capacity,
                        const std::string& path) {
  FileHandle file(path, "rb");
  int32_t n = 0;
  if (!file || !ReadMagic(file, kMBFVMagic) || !ReadCount(file, capacity, n)) return false;
  std::vector<int16_t> samples(static_cast<size_t>(n));
  if (!file.Read(samples.data(), sizeof(int16_t), samples.size())) return false;
  std::copy(samples.begin(), samples.end(), buffer);
  count = n;
  return true;
}

}  // namespace mb
