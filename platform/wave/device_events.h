// Follows a sound server's device events on a connection of its own, so that a program can
// read its device lists again when they change instead of at a restart: a sink or source that
// came or went, the server's default that moved, the server that went away or answered again.
//
// Threads: a libpulse main-loop thread of its own runs every callback; they only count.
// Generation may be read from any thread. Without a server it tries again every kRetrySeconds,
// never starting one.
#pragma once

#include <atomic>
#include <cstdint>

struct pa_context;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace mb::wave {

class DeviceEvents {
 public:
  DeviceEvents();  // connects in the background and returns at once
  ~DeviceEvents();
  DeviceEvents(const DeviceEvents&) = delete;
  DeviceEvents& operator=(const DeviceEvents&) = delete;

  // Rises by at least one after each change, and once the server confirms that it reports
  // them (so a rise from 0 means followed). Release order: the server had made the change
  // before it was counted, so lists read after seeing the new value show it.
  uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

  static constexpr double kRetrySeconds = 2.0;

 private:
  struct Callbacks;  // libpulse's callbacks (device_events.cpp)
  friend struct Callbacks;

  // Main-loop thread or loop lock held.
  void Connect();
  void Drop();
  void RetryLater();
  void Count() { generation_.fetch_add(1, std::memory_order_release); }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_time_event* retry_ = nullptr;
  bool ready_ = false;  // subscribed on the present context
  std::atomic<uint64_t> generation_{0};
};

}  // namespace mb::wave
