// The program's "Mimicbox Microphone": the window's microphone maker over the client layer's
// virtual microphone (client/virtual_microphone.h). No Qt in it; apart from main.cpp so that a
// sound-server test can hold it.
#pragma once

#include "frontend/core/output_microphone.h"

namespace quill {

// Offered where the devices in use are a sound server's; a failure says why in a few words.
MicrophoneMaker SystemMicrophones();

}  // namespace quill
