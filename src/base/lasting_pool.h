#pragma once

#include <QThread>
#include <QThreadPool>

namespace brimlet {

// A thread pool of our own that lasts as long as the process: made here,
// never destroyed, since the exit would otherwise destroy it while a task
// still runs on it. Its tasks post to the application and paint, so the
// program lets them end while the application object still exists
// (waitForLastingPools) rather than leaving them to the exit. Thread-safe.
QThreadPool& makeLastingPool(int maxThreadCount,
                             QThread::Priority priority = QThread::InheritPriority);

// Waits until no lasting pool runs or holds a task, also one that a task of
// another pool started meanwhile, for at most `msecs` in all. True when
// they all ended in time.
bool waitForLastingPools(int msecs);

}  // namespace brimlet
