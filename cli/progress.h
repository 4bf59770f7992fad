// What mimicbox shows on stderr while the engine works: its progress reports as a bar redrawn
// in place on a terminal (otherwise a plain line per 10 percent), or a status line of the
// command's own on a terminal; and a summary of the engine's messages. The engine may report
// from any of its threads; everything written here is serialised.
#pragma once

#include <string>

#include "mimicbox/mb_engine.h"

namespace mb::cli {

// Starts the engine (mb_sub_001) with this display's callbacks.
void StartEngineWithProgress();

// Redraws the one status line in place, on a terminal only.
void ShowStatus(const std::string& text);

// Ends the bar or status line, if any, and prints a one-line summary of each distinct engine
// message received through StartEngineWithProgress's callback since the last call.
void FinishProgress();

// A duration for people: "12.3 s".
std::string Seconds(double seconds);

}  // namespace mb::cli
