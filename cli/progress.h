// What mimicbox shows on stderr while it works, and nothing on stdout. On a terminal one line
// is redrawn in place (a progress bar, or a command's status line); on a pipe or file each
// stage prints plain lines per 10 percent. A stage's percentage never goes backwards and ends
// at 100 % when the stage completes, whatever the engine's own reports do. The engine may
// report from any of its threads; everything written here is serialised.
#pragma once

#include <cstdint>
#include <string>

namespace mb::cli {

enum class Verbosity { kQuiet, kNormal, kVerbose };
void SetVerbosity(Verbosity verbosity);
Verbosity CurrentVerbosity();

// Starts the engine (Initialise) with callbacks that show stages and keep messages.
void StartEngineWithProgress();

// The default handling of one engine report, for commands with callbacks of their own.
void ShowEngineProgress(int32_t done, int32_t total, const char* tag);
void KeepEngineMessage(const char* text);

// While a long translation runs piece by piece: the engine's percentages of piece `index`
// (from 0) count as that share of `count`.
void SetPiece(int index, int count);

// Redraws the one status line in place, on a terminal only (and not when quiet).
void ShowStatus(const std::string& text);

// A line for the user on stderr (not when quiet), after ending the open line.
void Say(const std::string& line);
// A line on stderr also when quiet: what the user asked to see (realtime --stats).
void SayAlways(const std::string& line);
// "mimicbox: warning: LINE" on stderr, also when quiet.
void Warn(const std::string& line);

// Ends the open line. `completed`: the stage shown last has finished, so it ends at 100 %.
// With --verbose, then prints a one-line summary of each distinct engine message kept since
// the last call; otherwise they are dropped (they are the engine's own bookkeeping).
void FinishProgress(bool completed = true);

// A duration for people: "12.3 s".
std::string Seconds(double seconds);

}  // namespace mb::cli
