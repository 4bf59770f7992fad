// Records the engine's messages, for the tests of what the engine tells about a failure.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "mimicbox/mb_engine.h"

namespace mb::test {

// Messages arrive on the engine's threads; they are kept in arrival order.
class MessageRecorder {
 public:
  // Registers the callbacks with the engine (mb_sub_001, which also clears the voices).
  MessageRecorder() {
    Take();
    mb_sub_001(Record, IgnoreProgress);
  }
  ~MessageRecorder() { mb_sub_001(nullptr, nullptr); }

  // The messages since the last call, in order.
  static std::vector<std::string> Take() {
    std::lock_guard<std::mutex> hold(Lock());
    std::vector<std::string> taken;
    taken.swap(Messages());
    return taken;
  }

 private:
  static void IgnoreProgress(int32_t, int32_t, const char*) {}
  static void Record(const char* text) {
    std::lock_guard<std::mutex> hold(Lock());
    Messages().emplace_back(text);
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }
};

}  // namespace mb::test
