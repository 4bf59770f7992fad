// A file dropped on the window becomes the recording (Engine::UseAudioFileAsRecording: any common
// audio file, at any rate and channel count, cut to the engine's 116 seconds); the user is told
// what the recording now is. An engine operation: window thread, never while another one runs.
#pragma once

#include <string>

#include "client/engine.h"

namespace quill {

struct DroppedFile {
  bool used = false;
  std::string text;  // used: what the recording now is; otherwise why the file was not used
};

DroppedFile UseDroppedFile(const std::string& path, mb::client::Engine& engine);

}  // namespace quill
