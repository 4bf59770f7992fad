// Runs a program of ours through the shell, as a user would, and collects its exit status and
// what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace mb::test {

struct ToolRun {
  int status;  // exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Under AddressSanitizer a program's leak check at exit scans its static sample and spectrum
// buffers (about 360 MB) for pointers, some 3 s a run; the programs' code is leak-checked
// in-process by the engine, client and cli tests instead.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr const char* kToolShellSetup =
    "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; ";
#else
inline constexpr const char* kToolShellSetup = "";
#endif

// Longest a command may run in a test (a hang, not a speed check): then it and everything it
// started are killed, it ends with status 124, and its error output says so.
inline constexpr int kToolLimitSeconds = 600;

// `text` as one word of the shell.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `commandLine` runs with its standard output and error captured in files of `dir`.
inline ToolRun RunTool(const std::string& commandLine, const TempDir& dir) {
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  const std::string bounded = "timeout -k 10 " + std::to_string(kToolLimitSeconds) + " sh -c " +
                              ShellQuoted(kToolShellSetup + commandLine);
  const int raw = std::system((bounded + " >" + out + " 2>" + err).c_str());
  ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  if (run.status == 124) {
    run.err += "\n(gave up after " + std::to_string(kToolLimitSeconds) + " s: " + commandLine + ")";
  }
  return run;
}

}  // namespace mb::test
