#include "render/engine/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/cpu_count.h"

namespace brimlet::engine {
namespace {

thread_local int threadLimit = 0;  // 0: no limit

int hardwareThreads() { return usableCpuCount(); }

struct Job {
  const std::function<void(int, int)>* body = nullptr;
  int count = 0;
  int chunkSize = 1;
  int chunks = 0;
  int maxHelpers = 0;
  std::atomic<int> next{0};
  std::atomic<int> remaining{0};
  int helpers = 0;  // guarded by Pool::mutex_
  std::mutex doneMutex;
  std::condition_variable done;

  // Runs chunks until none is left to take.
  void work() {
    for (;;) {
      const int chunk = next.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= chunks) return;
      const int begin = chunk * chunkSize;
      (*body)(begin, std::min(count, begin + chunkSize));
      if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard lock(doneMutex);
        done.notify_all();
      }
    }
  }
};

// Worker threads shared by every operation. It is never destroyed: workers may still be asleep
// in it while the process exits.
class Pool {
 public:
  explicit Pool(int workers) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { run(); });
  }

  int workers() const { return static_cast<int>(threads_.size()); }

  void post(const std::shared_ptr<Job>& job) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(job);
    }
    for (int i = 0; i < job->maxHelpers; ++i) wake_.notify_one();
  }

  void withdraw(const std::shared_ptr<Job>& job) {
    std::lock_guard lock(mutex_);
    std::erase(queue_, job);
  }

 private:
  void run() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !queue_.empty(); });
        job = queue_.front();
        if (++job->helpers >= job->maxHelpers) queue_.pop_front();
      }
      job->work();
    }
  }

  // Guards queue_ and Job::helpers.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::jthread> threads_;
};

Pool& pool() {
  static Pool* const instance = new Pool(hardwareThreads() - 1);
  return *instance;
}

}  // namespace

ThreadLimit::ThreadLimit(int maxThreads) : previous_(threadLimit) {
  threadLimit = std::max(1, maxThreads);
}

ThreadLimit::~ThreadLimit() { threadLimit = previous_; }

int availableThreads() {
  const int all = hardwareThreads();
  return threadLimit > 0 ? std::min(threadLimit, all) : all;
}

void parallelFor(int count, int grain, const std::function<void(int, int)>& body) {
  if (count <= 0) return;
  grain = std::max(1, grain);
  const int threads = std::min(availableThreads(), (count + grain - 1) / grain);
  if (threads <= 1) {
    body(0, count);
    return;
  }
  // A few chunks per thread even out rows of unequal cost.
  const int chunkSize = std::max(grain, (count + threads * 4 - 1) / (threads * 4));
  auto job = std::make_shared<Job>();
  job->body = &body;
  job->count = count;
  job->chunkSize = chunkSize;
  job->chunks = (count + chunkSize - 1) / chunkSize;
  job->remaining = job->chunks;
  job->maxHelpers = std::min(threads - 1, pool().workers());
  pool().post(job);
  job->work();
  pool().withdraw(job);
  std::unique_lock lock(job->doneMutex);
  job->done.wait(lock, [&] { return job->remaining.load(std::memory_order_acquire) == 0; });
}

}  // namespace brimlet::engine
