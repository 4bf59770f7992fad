// The source-voice and final-voice readers under arbitrary files: a successful read never
// reports more samples than its buffer holds, a failed one changes nothing, and the text
// never runs past its 1024 code units.
#include <algorithm>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/files/voice_files.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

using mb::fuzz::Require;

void ReadSourceVoice(const std::string& path) {
  std::vector<char16_t> text(mb::kMBSVTextCapacity + 16, u'#');
  mb::SVSampleCount = -1;
  if (mb::MB_SV_ReadMBSVFile(path, text.data())) {
    Require(mb::SVSampleCount >= 0 && mb::SVSampleCount <= mb::kSVCapacity, "source count fits");
  } else {
    Require(mb::SVSampleCount == -1, "a failed read leaves the source count alone");
  }
  Require(std::all_of(text.begin() + mb::kMBSVTextCapacity, text.end(),
                      [](char16_t c) { return c == u'#'; }),
          "text stays in its buffer");
}

void ReadFinalVoice(const std::string& path, int32_t capacity) {
  std::vector<int16_t> buffer(static_cast<size_t>(capacity) + 16, 0x5A5A);
  int32_t count = -1;
  if (mb::MB_FV_ReadMBFVFile(buffer.data(), count, capacity, path)) {
    Require(count >= 0 && count <= capacity, "final count fits");
  } else {
    Require(count == -1, "a failed read leaves the count alone");
  }
  Require(std::all_of(buffer.begin() + capacity, buffer.end(),
                      [](int16_t s) { return s == 0x5A5A; }),
          "nothing written past the capacity");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = mb::fuzz::WriteInput("voice", data, size);
  ReadSourceVoice(path);
  for (int32_t capacity : {0, 100, 4096}) ReadFinalVoice(path, capacity);
  return 0;
}
