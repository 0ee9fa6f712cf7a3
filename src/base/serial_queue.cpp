#include "base/serial_queue.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

namespace brimlet {

namespace {

std::string threadName(const std::string& label) {
  std::string name = label;
  const std::string prefix = "Brimlet.";
  if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > prefix.size()) {
    name.erase(0, prefix.size());
  }
  return name.substr(0, 15);
}

}  // namespace

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
  thread_ = std::thread([this] { run(); });
  pthread_setname_np(thread_.native_handle(), threadName(label_).c_str());
}

SerialQueue::~SerialQueue() {
  if (isCurrent()) {
    std::fprintf(stderr, "%s: the queue was destroyed by its own work\n", label_.c_str());
    std::abort();
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void SerialQueue::async(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void SerialQueue::runSync(const std::function<void()>& work) {
  if (isCurrent()) {
    std::fprintf(stderr, "%s: sync onto the queue from its own thread would never return\n",
                 label_.c_str());
    std::abort();
  }
  std::mutex doneMutex;  // guards done and failure
  std::condition_variable doneSignal;
  bool done = false;
  std::exception_ptr failure;
  async([&] {
    std::exception_ptr caught;
    try {
      work();
    } catch (...) {
      caught = std::current_exception();
    }
    std::lock_guard lock(doneMutex);
    failure = caught;
    done = true;
    doneSignal.notify_one();
  });
  std::unique_lock lock(doneMutex);
  doneSignal.wait(lock, [&] { return done; });
  if (failure) std::rethrow_exception(failure);
}

void SerialQueue::run() {
  while (true) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !items_.empty(); });
      if (items_.empty()) return;
      work = std::move(items_.front());
      items_.pop_front();
    }
    work();
  }
}

}  // namespace brimlet
