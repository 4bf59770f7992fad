/*
 * Keeps a libpulse context subscribed to sink, source and server events and bumps a counter
 * whenever the device lists may differ. Connect starts a context whose state callback installs
 * OnEvent and subscribes once the context is ready. A failure state goes to RetryLater, which arms
 * one timer whose OnRetry drops the dead context and calls Connect again. All of this runs on the
 * main-loop thread or under its lock, which the constructor and destructor take around their own
 * calls.
 */
#include "platform/wave/device_events.h"

#include <pulse/pulseaudio.h>

namespace mb::wave {

struct DeviceEvents::Callbacks {
  static void OnState(pa_context* context, void* data) {
    auto* events = static_cast<DeviceEvents*>(data);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
      events->ready_ = true;
      pa_context_set_subscribe_callback(context, &OnEvent, events);
      constexpr auto kMask = static_cast<pa_subscription_mask_t>(
          PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
      // The operation reference is released at once; the result still arrives through
      // OnSubscribed.
      if (pa_operation* subscribing = pa_context_subscribe(context, kMask, &OnSubscribed, events)) {
        pa_operation_unref(subscribing);
      }
      return;
    }
    // Connecting, authorizing and setting-name states count as good and lead on to READY; only
    // failed and terminated states get past here.
    if (PA_CONTEXT_IS_GOOD(state)) return;
    // Counted only when a subscription was live, so repeated failed attempts while no server runs
    // do not raise the generation.
    if (events->ready_) events->Count();  // the server went away
    events->ready_ = false;
    events->RetryLater();  // a context is not freed inside its own callback
  }

  // From here on every change is seen; the lists may have changed while nothing watched.
  static void OnSubscribed(pa_context*, int success, void* data) {
    // libpulse reports success as nonzero; a failed subscribe leaves the counter as it is.
    if (success != 0) static_cast<DeviceEvents*>(data)->Count();
  }

  // Changes of a device (its volume, its port) leave the lists as they are; a default that
  // moved is a change of the server.
  static void OnEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* data) {
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    const bool device =
        facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SOURCE;
    // A sink's volume change (facility sink, kind change) is skipped; a sink that is removed, or
    // any server event, is counted.
    if ((device && kind != PA_SUBSCRIPTION_EVENT_CHANGE) ||
        facility == PA_SUBSCRIPTION_EVENT_SERVER) {
      static_cast<DeviceEvents*>(data)->Count();
    }
  }

  static void OnRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                      void* data) {
    auto* events = static_cast<DeviceEvents*>(data);
    // The timer is freed inside its own callback and retry_ cleared before Connect, so a
    // RetryLater from the new attempt can arm a fresh one.
    api->time_free(event);
    events->retry_ = nullptr;
    // The dead context is dropped here, outside its own callback, which is why OnState only
    // schedules this.
    events->Drop();
    events->Connect();
  }
};

DeviceEvents::DeviceEvents() {
  loop_ = pa_threaded_mainloop_new();
  // Without a loop no connection is made and Generation stays 0; the destructor then returns
  // early.
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_set_name(loop_, "mb-device-events");
  if (pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    return;
  }
  pa_threaded_mainloop_lock(loop_);
  Connect();
  pa_threaded_mainloop_unlock(loop_);
}

DeviceEvents::~DeviceEvents() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  // The pending retry is cancelled under the lock so OnRetry does not run during teardown.
  if (retry_ != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
  retry_ = nullptr;
  Drop();
  pa_threaded_mainloop_unlock(loop_);
  // The loop lock is released first, as pa_threaded_mainloop_stop needs.
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

// No autospawn, as the back end: watching must not start a server.
void DeviceEvents::Connect() {
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Mimicbox device events");
  if (context_ == nullptr) return RetryLater();
  pa_context_set_state_callback(context_, &Callbacks::OnState, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) RetryLater();
}

void DeviceEvents::Drop() {
  if (context_ == nullptr) return;
  // Callbacks are cleared before disconnecting, so this context's end does not reach OnState and
  // arm another retry.
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

void DeviceEvents::RetryLater() {
  // At most one timer waits; failures while it is pending add nothing.
  if (retry_ != nullptr) return;
  timeval at{};
  // kRetrySeconds 2.0 becomes 2,000,000 microseconds past now.
  pa_timeval_add(pa_gettimeofday(&at), static_cast<pa_usec_t>(kRetrySeconds * PA_USEC_PER_SEC));
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  retry_ = api->time_new(api, &at, &Callbacks::OnRetry, this);
}

}  // namespace mb::wave
