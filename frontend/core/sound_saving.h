// Saving a sound the engine holds (the translation, the real-time store) to the file the user
// named, through the engine's export: the engine writes a temporary file beside it, which is
// renamed over it only when complete, so the user's file is never left partial or empty. When
// only the rename fails, the sound is written again into a recovery file, so it is not lost.
// Window thread; each write is an engine operation, never while another one runs.
#pragma once

#include <functional>
#include <string>

namespace quill {

struct SaveOutcome {
  bool written = false;
  std::string failure;      // what failed, naming the file, and the system's reason; when !written
  std::string recoveredTo;  // the recovery file that holds the sound instead, or empty
};

// The engine's export writing the sound as a WAV file at a path; true on success, otherwise
// `reason` holds the engine's reason, or nothing when it gave none.
using SoundWriter = std::function<bool(const std::string& path, std::string& reason)>;

SaveOutcome SaveSound(const std::string& path, const SoundWriter& write, const std::string& recoveryPath);

}  // namespace quill
