#pragma once

// The worker threads of the program, one pool per kind of work, by name.
// Every piece of background work runs on one of them: through inBackground
// (base/async_task.h) when a sequence on the main thread waits for it, or
// through WorkPool::start for work that hands its result on by itself (an
// export reporting its progress). Dedicated loops that live as long as a
// device (a capture thread, a SerialQueue) are threads of their own.
//
// Never Qt's global pool: QPainter's raster engine hands its fills to that
// pool and waits for them, so work queued there behind painting could wait
// for itself (one CPU) or hold the painting up.
//
// One rule ends them all: shutDownWorkPools() asks every task to stop
// through the std::stop_token it was given (an export then gives up and
// removes its partial file), and waits for the tasks for a limited time.
// The pools are never destroyed: a task may still run while the process
// exits, and the exit must not destroy the pool under it.

#include <QThread>
#include <chrono>
#include <functional>
#include <stop_token>

class QThreadPool;

namespace brimlet {

enum class WorkPoolName {
  // Work that mostly waits: the sound server, cameras, the display server,
  // D-Bus, files written with fsync, scans of folders. 16 threads, so that
  // a server that hangs holds up only the work that asks it.
  waiting,
  // The editor's previews and render plans: the usable CPUs, at least 2, so
  // that a plan update does not wait for a whole build.
  preview,
  // The timeline's stills and waveforms, below the preview in priority.
  timeline,
  // The small pictures of the library and of the source picker.
  thumbnails,
  // Exports and agent links: a thread each for as long as it runs, since an
  // export waits for its own compose workers.
  exports,
};

// Any thread.
class WorkPool {
 public:
  using Work = std::function<void(std::stop_token)>;

  WorkPool(WorkPoolName name, const char* label, int maxThreads, QThread::Priority priority);
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  WorkPoolName name() const { return name_; }
  const char* label() const { return label_; }

  // Runs `work` on a thread of the pool, after the work queued before it.
  // Its token is requested by the shutdown. `work` must not throw.
  void start(Work work);
  // True on one of the pool's threads.
  bool isCurrentThread() const;
  // Waits until the pool runs and holds nothing, for at most `msecs` (-1:
  // no limit); true when it did. For tests and the shutdown.
  bool waitForDone(int msecs = -1);

 private:
  WorkPoolName name_;
  const char* label_;
  QThreadPool* threads_;  // never destroyed, see above
};

WorkPool& workPool(WorkPoolName name);

// Requests the stop of every task, then waits until no pool runs or holds a
// task (also one that a task started meanwhile), for at most `limit` in
// all. True when they all ended in time; later work then gets a new token
// that is not requested (tests go on after a shutdown).
bool shutDownWorkPools(std::chrono::milliseconds limit);

// The token the shutdown requests, as tasks get it; for blocking waits of
// worker threads that are no tasks of a pool. Any thread.
std::stop_token shutdownToken();

// Qt's global pool, which the raster engine of QPainter uses. Named here
// only so that tests can keep it busy and check that our work stays off it.
QThreadPool& qtRasterPool();

}  // namespace brimlet
