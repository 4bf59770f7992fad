// One connection to a sound server that speaks PulseAudio's protocol (PulseAudio itself, or
// PipeWire through pipewire-pulse), through libpulse's threaded main loop.
//
// Threads: libpulse's main-loop thread (started by the constructor, ended by the destructor;
// at a low real-time priority where the system allows it) runs every callback of the context
// and of its streams, holding the main-loop lock. Any other
// thread calls libpulse only while it holds a PulseLock, and waits for a callback's news with
// WaitUntil, which lets go of the lock while it sleeps. Callbacks never wait: they change their
// state and call Signal. Never take a PulseLock inside a callback.
#pragma once

#include <functional>
#include <string>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

namespace mb::wave {

// The keys of the server's default sink and source (empty when it has none).
struct ServerDefaults {
  std::string sink;
  std::string source;
};

class PulseConnection {
 public:
  PulseConnection();
  ~PulseConnection();  // no stream of it may still exist
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Caller holds the lock. True when connected. Otherwise (the first call, or the server went
  // away) connects anew, waiting at most kConnectSeconds and never starting a server.
  bool Connect();
  bool Connected() const;  // caller holds the lock

  pa_context* context() const { return context_; }
  pa_threaded_mainloop* loop() const { return loop_; }

  // Caller holds the lock. Sleeps until `done()` or `seconds` have passed; returns done().
  bool WaitUntil(const std::function<bool()>& done, double seconds);
  // From a callback: wakes WaitUntil to look again.
  void Signal();
  // Caller holds the lock. Waits for a request to the server to be answered (at most
  // kReplySeconds, then it is cancelled) and lets go of it; false when it was not answered
  // (null, the time was up, or the connection failed).
  bool Finish(pa_operation* operation);
  // Caller holds the lock. The server's defaults; false when it did not answer.
  bool ReadDefaults(ServerDefaults& defaults);

  // Enough for a server that answers on this machine; a hung one fails instead of hanging us.
  static constexpr double kConnectSeconds = 1.5;
  static constexpr double kReplySeconds = 3.0;

 private:
  void Drop();

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

// Holds the main-loop lock for its scope.
class PulseLock {
 public:
  explicit PulseLock(const PulseConnection& connection);
  ~PulseLock();
  PulseLock(const PulseLock&) = delete;
  PulseLock& operator=(const PulseLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

}  // namespace mb::wave
