// WAV files of any rate, channel count and sample type for the decoders' tests, written
// without the engine or a library.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/test_support.h"

namespace mb::test {

// Interleaved frames as 16-bit integers (format 1) or 32-bit floats (format 3).
template <typename Sample>
void WriteWavFile(const std::string& path, int rate, int channels, const std::vector<Sample>& data) {
  std::vector<uint8_t> bytes;
  auto put = [&](const auto& value) { AppendRaw(bytes, value); };
  const uint32_t dataBytes = static_cast<uint32_t>(data.size() * sizeof(Sample));
  const uint16_t format = std::is_floating_point_v<Sample> ? 3 : 1;
  const uint16_t blockAlign = static_cast<uint16_t>(channels * sizeof(Sample));
  bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
  put(uint32_t{36} + dataBytes);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(uint32_t{16}), put(format), put(static_cast<uint16_t>(channels)), put(static_cast<uint32_t>(rate));
  put(static_cast<uint32_t>(rate) * blockAlign), put(blockAlign), put(static_cast<uint16_t>(8 * sizeof(Sample)));
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  put(dataBytes);
  for (const Sample& s : data) put(s);
  WriteBytes(path, bytes);
}

}  // namespace mb::test
