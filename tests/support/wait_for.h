// Waiting in tests: every wait, for a condition or a child process, has a stated limit and,
// when the limit passes, fails with what it waited for and what it saw. The limits only turn a
// hang into a failure; they judge no speed.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace mb::test {

// Polls `condition` every millisecond until it holds or `limit` has passed. A failure says how
// long it waited, for `what`, and what `seen` reports at the end.
inline testing::AssertionResult WaitFor(const std::function<bool()>& condition,
                                        std::chrono::milliseconds limit, const std::string& what,
                                        const std::function<std::string()>& seen = {}) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      testing::AssertionResult failure = testing::AssertionFailure()
                                         << "gave up after " << limit.count() / 1000.0
                                         << " s waiting for " << what;
      if (seen) failure << "; saw " << seen();
      return failure;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return testing::AssertionSuccess();
}

// Waits for the child process `child` to end, at most `limit`, and puts its wait status in
// `status`. A child still running then is killed, so the test goes on and reports it.
inline testing::AssertionResult WaitForChild(pid_t child, int& status,
                                             std::chrono::milliseconds limit) {
  testing::AssertionResult ended =
      WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, limit,
              "child process " + std::to_string(child) + " to end");
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  return ended;
}

}  // namespace mb::test
