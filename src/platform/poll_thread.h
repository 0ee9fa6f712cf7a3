#pragma once

#include <functional>
#include <thread>

#include "platform/file_descriptor.h"

namespace brimlet::platform {

// A thread that waits in poll() on descriptors of its own and, besides them, on the wake
// descriptor it is given: stop() makes that readable and joins, so the body must return once it
// reads as ready. Start and stop from one thread; stop() blocks until the body has returned.
class PollThread {
 public:
  PollThread() = default;
  PollThread(const PollThread&) = delete;
  PollThread& operator=(const PollThread&) = delete;
  ~PollThread() { stop(); }

  // Runs `body(wakeFd)` on a new thread (ending one that runs first); false, with errno set and
  // nothing started, when the system gives no eventfd.
  bool start(std::function<void(int wakeFd)> body);
  void stop();
  bool isRunning() const { return thread_.joinable(); }

 private:
  FileDescriptor wake_;
  std::thread thread_;
};

}  // namespace brimlet::platform
