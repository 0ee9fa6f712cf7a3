#include "base/work_pools.h"

#include <QThreadPool>
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <mutex>

#include "base/cpu_count.h"

namespace brimlet {
namespace {

// The token handed to tasks, renewed after a shutdown that ended.
class StopSource {
 public:
  std::stop_token token() {
    std::lock_guard lock(mutex_);
    return source_.get_token();
  }
  void requestStop() {
    std::lock_guard lock(mutex_);
    source_.request_stop();
  }
  void renew() {
    std::lock_guard lock(mutex_);
    source_ = std::stop_source();
  }

 private:
  std::mutex mutex_;  // guards source_
  std::stop_source source_;
};

struct Registry {
  StopSource stop;
  std::array<std::unique_ptr<WorkPool>, 5> pools;

  Registry() {
    const int cpus = std::max(2, usableCpuCount());
    const int unbounded = std::numeric_limits<int>::max();
    add(WorkPoolName::waiting, "waiting", 16, QThread::InheritPriority);
    add(WorkPoolName::preview, "preview", cpus, QThread::InheritPriority);
    add(WorkPoolName::timeline, "timeline", cpus, QThread::LowPriority);
    // Decoding a still is light, but several visible items ask at once.
    add(WorkPoolName::thumbnails, "thumbnails", std::clamp(cpus / 2, 1, 4), QThread::LowPriority);
    add(WorkPoolName::exports, "exports", unbounded, QThread::InheritPriority);
  }

  void add(WorkPoolName name, const char* label, int threads, QThread::Priority priority) {
    pools[static_cast<std::size_t>(name)] =
        std::make_unique<WorkPool>(name, label, threads, priority);
  }
};

// Never destroyed: work may be started or waited for during the exit.
Registry& registry() {
  static Registry* const made = new Registry;
  return *made;
}

}  // namespace

WorkPool::WorkPool(WorkPoolName name, const char* label, int maxThreads, QThread::Priority priority)
    : name_(name), label_(label), threads_(new QThreadPool) {
  threads_->setObjectName(QString::fromLatin1(label));
  threads_->setMaxThreadCount(std::max(1, maxThreads));
  threads_->setThreadPriority(priority);
}

void WorkPool::start(Work work) {
  threads_->start([work = std::move(work), token = registry().stop.token()] { work(token); });
}

bool WorkPool::isCurrentThread() const { return threads_->contains(QThread::currentThread()); }

bool WorkPool::waitForDone(int msecs) { return threads_->waitForDone(msecs); }

WorkPool& workPool(WorkPoolName name) { return *registry().pools[static_cast<std::size_t>(name)]; }

bool shutDownWorkPools(std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  Registry& all = registry();
  all.stop.requestStop();
  const Clock::time_point deadline = Clock::now() + std::max(limit, std::chrono::milliseconds(0));
  while (true) {
    // A pass that found every pool idle without waiting ends it: no task
    // is left to start another.
    bool waited = false;
    for (const std::unique_ptr<WorkPool>& pool : all.pools) {
      if (pool->waitForDone(0)) continue;
      waited = true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || !pool->waitForDone(static_cast<int>(left))) return false;
    }
    if (!waited) break;
  }
  all.stop.renew();
  return true;
}

std::stop_token shutdownToken() { return registry().stop.token(); }

QThreadPool& qtRasterPool() { return *QThreadPool::globalInstance(); }

}  // namespace brimlet
