// Shows the engine's progress reports and collects its messages, for the command-line tool.
// On a terminal a bar redrawn in place on stderr; otherwise a plain line per 10 percent.
// The engine may report from any of its threads; reports are serialised here.
#pragma once

#include "mimicbox/mb_engine.h"

namespace mb::cli {

// Starts the engine (mb_sub_001) with this display's callbacks.
void StartEngineWithProgress();

// Ends the current bar line, if any, and prints a one-line summary of each distinct engine
// message received since the last call.
void FinishProgress();

}  // namespace mb::cli
