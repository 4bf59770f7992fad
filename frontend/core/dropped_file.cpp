/*
 * Makes a dropped audio file the recording and returns the text the user sees, either what the
 * recording now is or why the file was refused.
 */
#include "frontend/core/dropped_file.h"

#include <cstdio>
#include <filesystem>

namespace quill {

namespace {

std::string Seconds(double seconds) {
  char text[32];
  // One decimal place, so 12.34 seconds reads "12.3 s".
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

}  // namespace

DroppedFile UseDroppedFile(const std::string& path, mb::client::Engine& engine) {
  const mb::client::RecordingFromFile recording = engine.UseAudioFileAsRecording(path);
  if (!recording.used) return {false, recording.error};
  // This runs only once the file has been used; a refused file leaves the engine as it was here.
  engine.ForgetSourceAnalysis();
  const std::string name = std::filesystem::path(path).filename().string();
  // The file was longer than a recording can be, so both lengths are shown.
  if (recording.cut) {
    return {true, "Recording: the first " + Seconds(recording.seconds) + " of " + name + " (" +
                      Seconds(recording.fileSeconds) + " long; the most a recording holds)"};
  }
  return {true, "Recording: " + name + " (" + Seconds(recording.seconds) + ")"};
}

}  // namespace quill
