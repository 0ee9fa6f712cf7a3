#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace brimlet {

// One named thread that runs the work given to it one item at a time, in the
// order given. Work confined to a queue needs no lock of its own: whatever
// only the queue's items touch is never touched by two threads at once.
//
// Work given with async must not throw (an escaping exception ends the
// process, as on any thread). sync blocks its caller until the work has run
// and passes on what the work throws. A sync onto the queue from the queue's
// own thread can never finish (the work waits behind the caller); it is a
// programming error and ends the process with a message.
class SerialQueue {
 public:
  // The label names the thread (its first 15 characters after "Brimlet.",
  // the kernel's limit), so that it shows in a debugger and in `top -H`.
  explicit SerialQueue(std::string label);
  // Runs what is queued, then ends the thread. Must not run on the queue.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }
  // True on the queue's own thread.
  bool isCurrent() const;

  void async(std::function<void()> work);

  template <class Work>
  auto sync(Work&& work) -> std::invoke_result_t<Work&> {
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
      runSync(std::function<void()>(std::ref(work)));
    } else {
      std::optional<Result> result;
      runSync([&] { result.emplace(work()); });
      return std::move(*result);
    }
  }

 private:
  void runSync(const std::function<void()>& work);
  void run();

  std::string label_;
  std::mutex mutex_;  // guards items_ and stopping_
  std::condition_variable wake_;
  std::deque<std::function<void()>> items_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace brimlet
