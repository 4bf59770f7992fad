/*
 * Reads a command's sound input through the audio file reader. A path is read directly. "-" is
 * first copied whole from standard input into a file in a scratch folder and read from there, with
 * "standard input" as its name in messages.
 */
#include "cli/input_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

#include "client/scratch_folder.h"

namespace mb::cli {

namespace {

bool CopyStandardInput(const std::string& file, std::string& error) {
  std::ofstream out(file, std::ios::binary);
  char buffer[1 << 16];
  for (;;) {
    // Reads in 64 KiB pieces and retries a read that a signal cut short; write errors show only in
    // the stream state checked after close.
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::string("cannot read standard input: ") + std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    out.write(buffer, got);
  }
  out.close();
  if (out.fail()) error = "cannot keep standard input in the temporary folder";
  return !out.fail();
}

}  // namespace

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

bool ReadInput(const std::string& path, int64_t maxSamples, client::AudioInput& input,
               std::string& error) {
  // The reader takes an int32_t count, so a larger maxSamples is capped at INT32_MAX.
  const auto limit = static_cast<int32_t>(std::min<int64_t>(maxSamples, INT32_MAX));
  if (path != "-")
    return client::ReadAudioFile(path, limit, input, error) == client::AudioReadStatus::kOk;
  client::ScratchFolder scratch;
  const std::string copy = scratch.File("input");
  if (!scratch.ok()) {
    error = "cannot keep standard input: no temporary folder";
    return false;
  }
  return CopyStandardInput(copy, error) &&
         client::ReadAudioFile(copy, InputName(path), limit, input, error) ==
             client::AudioReadStatus::kOk;
}

}  // namespace mb::cli
