#include "platform/wave/pulse_connection.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>

namespace mb::wave {

namespace {

void SignalFromCallback(void* connection) { static_cast<PulseConnection*>(connection)->Signal(); }

// A main-loop thread that waits behind busy processes lets the server's buffer run dry; where
// the system allows it (root, or an rtprio limit) it gets a low real-time priority, as
// PortAudio's ALSA thread does. Its callbacks only copy samples under a short lock. Called on
// that thread: the context's first state change is the earliest callback there.
void RunInRealTime() {
  constexpr int kPriority = 5;
  sched_param param{};
  param.sched_priority = kPriority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

void OnContextState(pa_context*, void* connection) {
  RunInRealTime();
  SignalFromCallback(connection);
}
void OnOperationState(pa_operation*, void* connection) { SignalFromCallback(connection); }

}  // namespace

PulseConnection::PulseConnection() {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ != nullptr) pa_threaded_mainloop_set_name(loop_, "mb-pulse");
  if (loop_ != nullptr && pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }
}

PulseConnection::~PulseConnection() {
  if (loop_ == nullptr) return;
  {
    PulseLock lock(*this);
    Drop();
  }
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseConnection::Connected() const {
  return context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

void PulseConnection::Drop() {
  if (context_ == nullptr) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);  // streams still open keep their own reference
  context_ = nullptr;
}

bool PulseConnection::Connect() {
  if (loop_ == nullptr) return false;
  if (Connected()) return true;
  Drop();
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Mimicbox");
  if (context_ == nullptr) return false;
  pa_context_set_state_callback(context_, &OnContextState, this);
  // No autospawn: a machine without a running server uses PortAudio instead.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    Drop();
    return false;
  }
  const auto settled = [this] {
    const pa_context_state_t state = pa_context_get_state(context_);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  };
  if (WaitUntil(settled, kConnectSeconds) && Connected()) return true;
  Drop();
  return false;
}

bool PulseConnection::WaitUntil(const std::function<bool()>& done, double seconds) {
  if (done()) return true;
  if (context_ == nullptr) return false;
  // A timer on the main loop wakes the wait once the time is up.
  struct Timer {
    PulseConnection* connection;
    bool expired = false;
  } timer{this};
  const auto onTime = [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    auto* t = static_cast<Timer*>(data);
    t->expired = true;
    t->connection->Signal();
  };
  pa_time_event* event =
      pa_context_rttime_new(context_, pa_rtclock_now() + static_cast<pa_usec_t>(seconds * 1e6), onTime, &timer);
  if (event == nullptr) return false;
  while (!done() && !timer.expired) pa_threaded_mainloop_wait(loop_);
  pa_threaded_mainloop_get_api(loop_)->time_free(event);
  return done();
}

bool PulseConnection::Finish(pa_operation* operation) {
  if (operation == nullptr) return false;
  pa_operation_set_state_callback(operation, &OnOperationState, this);
  const bool answered =
      WaitUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, kReplySeconds);
  if (!answered) pa_operation_cancel(operation);
  const bool done = answered && pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_set_state_callback(operation, nullptr, nullptr);
  pa_operation_unref(operation);
  return done;
}

namespace {
void TakeDefaults(pa_context*, const pa_server_info* info, void* defaults) {
  if (info == nullptr) return;
  auto* d = static_cast<ServerDefaults*>(defaults);
  d->sink = info->default_sink_name != nullptr ? info->default_sink_name : "";
  d->source = info->default_source_name != nullptr ? info->default_source_name : "";
}
}  // namespace

bool PulseConnection::ReadDefaults(ServerDefaults& defaults) {
  return Finish(pa_context_get_server_info(context_, &TakeDefaults, &defaults));
}

void PulseConnection::Signal() { pa_threaded_mainloop_signal(loop_, 0); }

PulseLock::PulseLock(const PulseConnection& connection) : loop_(connection.loop()) {
  if (loop_ != nullptr) pa_threaded_mainloop_lock(loop_);
}

PulseLock::~PulseLock() {
  if (loop_ != nullptr) pa_threaded_mainloop_unlock(loop_);
}

}  // namespace mb::wave
