#include "cli/engine.h"

#include "client/dll_engine.h"

namespace mb::cli {

client::Engine& TheEngine() {
  // Never destroyed: engine threads may still report while the process exits.
  static client::DllEngine& engine = *new client::DllEngine;
  return engine;
}

}  // namespace mb::cli
