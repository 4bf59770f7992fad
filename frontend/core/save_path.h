// The save dialog offers one file type, "Uncompressed audio file" (*.wav); a name typed
// without an extension gets ".wav".
#pragma once

#include <string>

namespace quill {

std::string WithWavExtension(const std::string& path);

}  // namespace quill
