#pragma once

#include <functional>

namespace brimlet::engine {

// Limits the threads that engine operations started on the calling thread may use, itself
// included, while the scope lives (scopes nest; the innermost wins). A limit of 1 makes them run
// on the calling thread alone, which suits callers that already render several frames at once.
class ThreadLimit {
 public:
  explicit ThreadLimit(int maxThreads);
  ~ThreadLimit();
  ThreadLimit(const ThreadLimit&) = delete;
  ThreadLimit& operator=(const ThreadLimit&) = delete;

 private:
  int previous_;
};

// The threads an operation started on this thread may use now, itself included.
int availableThreads();

// Runs body(begin, end) over consecutive ranges covering [0, count), each at least `grain` long
// (except the last), on the engine's worker threads and on the calling thread, and returns when
// all have run. The calling thread takes part in the work, so this is safe to call from any
// thread, a worker of the engine included, and never waits for a free worker. `body` must not
// throw.
void parallelFor(int count, int grain, const std::function<void(int begin, int end)>& body);

}  // namespace brimlet::engine
