#include "base/lasting_pool.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace brimlet {
namespace {

struct Pools {
  std::mutex mutex;
  std::vector<QThreadPool*> pools;
};

// Never destroyed either: a pool may be made or waited for during the exit.
Pools& pools() {
  static Pools* const made = new Pools;
  return *made;
}

std::vector<QThreadPool*> allPools() {
  Pools& all = pools();
  std::lock_guard lock(all.mutex);
  return all.pools;
}

}  // namespace

QThreadPool& makeLastingPool(int maxThreadCount, QThread::Priority priority) {
  auto* pool = new QThreadPool;
  pool->setMaxThreadCount(std::max(1, maxThreadCount));
  pool->setThreadPriority(priority);
  Pools& all = pools();
  std::lock_guard lock(all.mutex);
  all.pools.push_back(pool);
  return *pool;
}

bool waitForLastingPools(int msecs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, msecs));
  while (true) {
    // A pass that found every pool idle without waiting ends it: no task
    // is left to start another.
    bool waited = false;
    for (QThreadPool* pool : allPools()) {
      if (pool->activeThreadCount() == 0 && pool->waitForDone(0)) continue;
      waited = true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || !pool->waitForDone(static_cast<int>(left))) return false;
    }
    if (!waited) return true;
  }
}

}  // namespace brimlet
