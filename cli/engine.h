// The engine the tool's commands call: its operations by name (client/engine.h), bound to the
// exports of MB_Engine_DLL. One for the process, like the engine itself; any thread.
#pragma once

#include "client/engine.h"

namespace mb::cli {

client::Engine& TheEngine();

}  // namespace mb::cli
