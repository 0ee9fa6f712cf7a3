#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace brimlet {

// Runs jobs on threads of its own, several at once, and hands their results
// back in the order the jobs were given, on the thread that gives them (one
// export's stage that may run in parallel between two that may not). With
// one thread it starts none: each job runs inside submit.
//
// Used by one thread; a job runs on one of the workers and must only read
// what it captured. A job's exception is rethrown by the submit or drain
// that reaches its turn, after the results before it were taken; the jobs
// after it still run but their results are dropped.
template <class Result>
class OrderedWorkers {
 public:
  using Job = std::function<Result()>;
  using Take = std::function<void(Result&&)>;

  // `window`: the jobs given and not yet taken, at most (at least one more
  // than the threads, so that no worker waits for the taker).
  OrderedWorkers(int threads, std::size_t window) : window_(window) {
    if (threads <= 1) return;
    window_ = std::max<std::size_t>(window, static_cast<std::size_t>(threads) + 1);
    for (int i = 0; i < threads; ++i) {
      workers_.emplace_back([this](std::stop_token stop) { work(stop); });
    }
  }

  // Stops the workers once their jobs are done; results not taken are
  // dropped.
  ~OrderedWorkers() {
    for (std::jthread& worker : workers_) worker.request_stop();
    changed_.notify_all();
  }

  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  // Gives `job`, then hands the results that are ready to `take`, in order,
  // waiting for the oldest while the window is full.
  void submit(Job job, const Take& take) {
    if (workers_.empty()) {
      take(job());
      return;
    }
    auto slot = std::make_shared<Slot>();
    slot->job = std::move(job);
    {
      std::lock_guard lock(mutex_);
      given_.push_back(slot);
      waiting_.push_back(slot);
    }
    changed_.notify_all();
    handOver(take, window_);
  }

  // Waits for every job given and hands their results over in order.
  void drain(const Take& take) { handOver(take, 1); }

 private:
  struct Slot {
    Job job;
    std::optional<Result> result;
    std::exception_ptr failure;
    bool done = false;
  };

  void work(std::stop_token stop) {
    while (true) {
      std::shared_ptr<Slot> slot;
      {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return !waiting_.empty(); })) return;
        slot = waiting_.front();
        waiting_.pop_front();
      }
      try {
        slot->result.emplace(slot->job());
      } catch (...) {
        slot->failure = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        slot->done = true;
      }
      changed_.notify_all();
    }
  }

  // Takes finished results in order; waits for the oldest while `keep` or
  // more are outstanding (1: until none is).
  void handOver(const Take& take, std::size_t keep) {
    while (true) {
      std::shared_ptr<Slot> oldest;
      {
        std::unique_lock lock(mutex_);
        if (given_.empty()) return;
        if (!given_.front()->done) {
          if (given_.size() < keep) return;
          changed_.wait(lock, [&] { return given_.front()->done; });
        }
        oldest = given_.front();
        given_.pop_front();
      }
      if (oldest->failure) std::rethrow_exception(oldest->failure);
      take(std::move(*oldest->result));
    }
  }

  std::size_t window_;
  std::mutex mutex_;  // guards given_, waiting_ and every Slot's done
  std::condition_variable_any changed_;
  std::deque<std::shared_ptr<Slot>> given_;    // in order, until taken
  std::deque<std::shared_ptr<Slot>> waiting_;  // not yet started
  // Last, so that the threads end before the members they use go.
  std::vector<std::jthread> workers_;
};

}  // namespace brimlet
