#include "platform/poll_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace brimlet::platform {

bool PollThread::start(std::function<void(int wakeFd)> body) {
  stop();
  wake_.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake_) return false;
  thread_ = std::thread([body = std::move(body), wake = wake_.get()] { body(wake); });
  return true;
}

void PollThread::stop() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_.get(), &one, sizeof one);
    thread_.join();
  }
  wake_.reset();
}

}  // namespace brimlet::platform
