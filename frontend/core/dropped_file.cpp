#include "frontend/core/dropped_file.h"

#include <cstdio>
#include <filesystem>

#include "client/audio_excerpt.h"
#include "mimicbox/mb_limits.h"

namespace quill {

namespace {

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

}  // namespace

DroppedFile UseDroppedFile(const std::string& path, Engine& engine) {
  mb::client::AudioInput input;
  bool cut = false;
  std::string error;
  if (mb::client::ReadAudioFileStart(path, MB_VOICE_USABLE, input, cut, error) != mb::client::AudioReadStatus::kOk) {
    return {false, error};
  }
  if (input.samples.empty()) return {false, path + " holds no sound"};
  engine.ForgetSourceAnalysis();
  if (!engine.HandSourceVoice(input.samples)) return {false, "the engine could not take the sound of " + path};
  const std::string name = std::filesystem::path(path).filename().string();
  const double seconds = static_cast<double>(input.samples.size()) / MB_SAMPLE_RATE;
  if (cut) {
    return {true, "Recording: the first " + Seconds(seconds) + " of " + name + " (" + Seconds(input.inputSeconds) +
                      " long; the most a recording holds)"};
  }
  return {true, "Recording: " + name + " (" + Seconds(seconds) + ")"};
}

}  // namespace quill
