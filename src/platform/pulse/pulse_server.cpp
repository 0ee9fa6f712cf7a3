#include "platform/pulse/pulse_server.h"

#include <thread>

#include "platform/pulse/pulse_capture_stream.h"

namespace brimlet::platform {

PulseServer::PulseServer() {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr)
    throw CaptureError(CaptureError::Case::failed, CaptureError::Step::soundLoopNotMade);
  pa_threaded_mainloop_set_name(loop_, "Brimlet.Pulse");
  if (pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    throw CaptureError(CaptureError::Case::failed, CaptureError::Step::soundLoopNotStarted);
  }
}

PulseServer::~PulseServer() {
  {
    PulseLock lock(loop_);
    if (context_ != nullptr) {
      pa_context_set_subscribe_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
  }
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseServer::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // Polls rather than waits for a signal, so that no callback needs to know
  // who is waiting and a server that never answers costs only the timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pa_threaded_mainloop_unlock(loop_);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pa_threaded_mainloop_lock(loop_);
  }
  return true;
}

std::string PulseServer::lastError() const {
  return pa_strerror(context_ != nullptr ? pa_context_errno(context_) : PA_ERR_CONNECTIONREFUSED);
}

pa_context* PulseServer::readyContext() {
  if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) return context_;
  if (context_ != nullptr) {
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Brimlet");
  if (context_ == nullptr) return nullptr;
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return nullptr;
  // The wait lets go of the lock, and another caller (the sound server is
  // asked from several workers) may replace the context meanwhile: this one
  // stays alive until the wait is over, and counts only while it is the one.
  pa_context* context = pa_context_ref(context_);
  const bool settled = waitUntil(
      [context] {
        const pa_context_state_t state = pa_context_get_state(context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
      },
      std::chrono::seconds(3));
  const bool ready =
      settled && context == context_ && pa_context_get_state(context) == PA_CONTEXT_READY;
  pa_context_unref(context);
  if (!ready) return nullptr;
  pa_context_set_subscribe_callback(context_, &PulseServer::onSubscription, this);
  if (pa_operation* operation = pa_context_subscribe(
          context_, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE), nullptr,
          nullptr)) {
    pa_operation_unref(operation);
  }
  return context_;
}

void PulseServer::onSubscription(pa_context*, pa_subscription_event_type_t type, std::uint32_t,
                                 void* self) {
  const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (kind != PA_SUBSCRIPTION_EVENT_NEW && kind != PA_SUBSCRIPTION_EVENT_REMOVE) return;
  auto* server = static_cast<PulseServer*>(self);
  if (server->inputsChanged_) server->inputsChanged_();
}

bool PulseServer::isReachable() {
  PulseLock lock(loop_);
  return readyContext() != nullptr;
}

std::vector<AudioInputDevice> PulseServer::microphones() {
  struct Listing {
    std::vector<AudioInputDevice> devices;
    bool done = false;
  } listing;
  PulseLock lock(loop_);
  pa_context* context = readyContext();
  if (context == nullptr) return {};
  pa_operation* operation = pa_context_get_source_info_list(
      context,
      [](pa_context*, const pa_source_info* info, int last, void* data) {
        auto* into = static_cast<Listing*>(data);
        if (last != 0) {
          into->done = true;
          return;
        }
        if (info->monitor_of_sink != PA_INVALID_INDEX) return;
        into->devices.push_back(
            {info->name, info->description != nullptr ? info->description : info->name});
      },
      &listing);
  if (operation == nullptr) return {};
  const bool finished = waitUntil([&] { return listing.done; });
  if (!finished) pa_operation_cancel(operation);
  pa_operation_unref(operation);
  return finished ? listing.devices : std::vector<AudioInputDevice>{};
}

void PulseServer::setInputsChangedHandler(std::function<void()> handler) {
  // No connection is made here (it may wait for a server that hangs): the
  // next query connects, and every connection subscribes to the inputs.
  PulseLock lock(loop_);
  inputsChanged_ = std::move(handler);
}

std::unique_ptr<AudioCaptureStream> PulseServer::makeCaptureStream(
    const AudioCaptureConfiguration& configuration, AudioCaptureStream::Handlers handlers) {
  return std::make_unique<PulseCaptureStream>(shared_from_this(), configuration,
                                              std::move(handlers));
}

std::shared_ptr<AudioServer> makePulseAudioServer() { return std::make_shared<PulseServer>(); }

}  // namespace brimlet::platform
