/*
 * Reads and writes whole WAV files of 16-bit mono PCM at kSampleRate. The reader loads the file
 * into memory, walks the RIFF chunks after the 12-byte header, checks each fmt chunk and copies
 * the first data chunk that follows an accepted one. The writer builds a fixed 44-byte header in
 * memory and writes it before the samples. Multi-byte header fields are little-endian, as the
 * helpers read and write them.
 */
#include "platform/wave/wav_io.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/wave/wave.h"

namespace mb::wave {

namespace {

// The top byte is widened to uint32_t before the 24-bit shift so the value stays unsigned; bytes
// 44 AC 00 00 give 44100.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

bool ReadWavFile(const std::string& path, std::vector<int16_t>& samples, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = path + " is not a WAV file";
    return false;
  }
  bool formatOk = false;
  // Each chunk is an 8-byte head (four-letter id, 32-bit size) and a body; the loop ends when
  // fewer than 8 bytes remain for a head.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = Le32(bytes.data() + at + 4);
    const size_t body = at + 8;
    const size_t available = bytes.size() - body;
    // Checks format tag 1 (PCM) at offset 0, one channel at 2, the sample rate at 4 and 16 bits at
    // 14.
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
      const uint8_t* f = bytes.data() + body;
      formatOk = Le16(f) == 1 && Le16(f + 2) == 1 && Le32(f + 4) == kSampleRate &&
                 Le16(f + 14) == 16;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      // A data chunk before any accepted fmt chunk ends the search with the format error.
      if (!formatOk) break;
      // A truncated data chunk yields the samples present, and an odd last byte is dropped: size
      // 1000 with 999 bytes left gives 499 samples.
      const size_t count = std::min<size_t>(size, available) / 2;
      samples.resize(count);
      std::memcpy(samples.data(), bytes.data() + body, count * 2);
      return true;
    }
    // An odd-sized body is followed by one pad byte: size 7 at body 20 moves to the next head at
    // 28.
    at = body + size + (size & 1);
  }
  error = path + " is not 16-bit mono PCM at 44100 Hz";
  return false;
}

bool WriteWavFile(const std::string& path, const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> header;
  header.insert(header.end(), {'R', 'I', 'F', 'F'});
  // Counts everything after this field: "WAVE" (4), the fmt chunk (24) and the data head (8) make
  // 36, then the samples.
  Put32(header, 36 + dataBytes);
  header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(header, 16);
  Put16(header, 1);
  Put16(header, 1);
  Put32(header, kSampleRate);
  Put32(header, 2 * kSampleRate);  // bytes a second
  Put16(header, 2);
  Put16(header, 16);
  header.insert(header.end(), {'d', 'a', 't', 'a'});
  Put32(header, dataBytes);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(dataBytes));
  // The stream stays failed once opening or either write fails, so this reports all three.
  return static_cast<bool>(out.flush());
}

}  // namespace mb::wave
