// The WAV reader under arbitrary files, with plain and scrambled names and several limits: a
// successful read reports 1 … limit samples, and nothing is written past the limit.
#include <algorithm>
#include <vector>

#include "engine/files/wav_file.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

constexpr int32_t kGuard = 64;
constexpr int16_t kCanary = 0x5A5A;

void ReadWithLimit(const std::string& path, int32_t limit) {
  std::vector<int16_t> buffer(static_cast<size_t>(limit) + kGuard, kCanary);
  int32_t count = -1;
  if (mb::MB_ReadWAV(buffer.data(), count, path, limit)) {
    mb::fuzz::Require(count >= 1 && count <= limit, "count within 1 … limit");
  } else {
    mb::fuzz::Require(count == -1, "a failed read leaves the count alone");
  }
  mb::fuzz::Require(std::all_of(buffer.begin() + limit, buffer.end(),
                                [](int16_t s) { return s == kCanary; }),
                    "nothing written past the limit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* name : {"input.wav", "input.encrypted"}) {
    const std::string path = mb::fuzz::WriteInput(name, data, size);
    for (int32_t limit : {0, 1, 1000, 44100 + 7, 200'000}) ReadWithLimit(path, limit);
  }
  return 0;
}
