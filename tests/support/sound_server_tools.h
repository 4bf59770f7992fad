// Looking at a sound server from outside, as other programs do: pactl's answers, and programs
// (parec, mimicbox) run beside the test, killed at the latest when the test lets them go.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/wait_for.h"

extern char** environ;

namespace mb::test {

// What `pactl ARGUMENTS` printed, its errors included.
inline std::string Pactl(const std::string& arguments) {
  std::string out;
  FILE* pactl = popen(("pactl " + arguments + " 2>&1").c_str(), "r");
  if (pactl == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pactl)) > 0) out.append(buffer, n);
  pclose(pactl);
  return out;
}

// Lines of `text` that contain `word`.
inline int LinesWith(const std::string& text, const std::string& word) {
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line);)
    count += line.find(word) != std::string::npos ? 1 : 0;
  return count;
}

// How many "Mimicbox Microphone" sources the server at PULSE_SERVER lists.
inline int MicrophonesListed() { return LinesWith(Pactl("list sources short"), "mimicbox_microphone"); }

// A program started with `argv`, its standard output into `output` (and its errors too, with
// `withErrors`); killed when it goes, unless it has been waited for.
class Program {
 public:
  Program(std::vector<std::string> argv, const std::string& output, bool withErrors = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (withErrors) posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() { Kill(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return pid_ > 0; }
  void Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Waits at most `limit` for the program to end, with its wait status in `status`; one still
  // running then is killed (and the wait fails).
  testing::AssertionResult Wait(int& status, std::chrono::milliseconds limit) {
    if (pid_ <= 0) return testing::AssertionFailure() << "the program did not start";
    testing::AssertionResult ended = WaitForChild(pid_, status, limit);
    pid_ = -1;
    return ended;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace mb::test
