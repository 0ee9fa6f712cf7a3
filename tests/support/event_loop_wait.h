#pragma once

// The one way the tests wait for something: the main thread's event loop runs until a
// condition holds or a stated limit has passed. Nothing waits without a limit, so a condition
// that never comes true costs its limit, not the test program's timeout. Main thread.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace brimlet::testing {

// Runs queued events until `done` holds; false once `limitSeconds` have passed without it.
inline bool runEventLoopUntil(const std::function<bool()>& done, double limitSeconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (double(timer.elapsed()) > limitSeconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Leaves the CPU to the threads under test where the loop has nothing to do.
    QThread::msleep(1);
  }
  return true;
}

// Runs queued events for `seconds`.
inline void runEventLoopFor(double seconds) {
  runEventLoopUntil([] { return false; }, seconds);
}

}  // namespace brimlet::testing
