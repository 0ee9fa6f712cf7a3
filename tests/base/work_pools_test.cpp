// The one end of all background work: the shutdown asks every task to stop,
// waits for what the pools run, also for work that one pool's task hands to
// another, and gives up at its time limit.
#include "base/work_pools.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <thread>

#include "base/async_task.h"

namespace brimlet {
namespace {

using namespace std::chrono_literals;

TEST(WorkPools, TheShutdownCoversWorkHandedOnAndEndsAtItsLimit) {
  WorkPool& first = workPool(WorkPoolName::waiting);
  WorkPool& second = workPool(WorkPoolName::timeline);

  std::atomic<bool> done = false;
  second.start([&](std::stop_token) {
    std::this_thread::sleep_for(50ms);
    // Started on the first pool once the wait may already have looked at it.
    first.start([&](std::stop_token) {
      std::this_thread::sleep_for(150ms);
      done = true;
    });
  });
  EXPECT_TRUE(shutDownWorkPools(10s));
  EXPECT_TRUE(done);

  std::atomic<bool> slowDone = false;
  first.start([&](std::stop_token) {
    std::this_thread::sleep_for(600ms);
    slowDone = true;
  });
  EXPECT_FALSE(shutDownWorkPools(50ms)) << "the wait outlived its limit";
  EXPECT_TRUE(shutDownWorkPools(10s));
  EXPECT_TRUE(slowDone);
  EXPECT_TRUE(shutDownWorkPools(0ms)) << "idle pools need no time";
}

TEST(WorkPools, TheShutdownStopsLongWorkAndLaterWorkStartsAfresh) {
  std::atomic<bool> stopped = false;
  workPool(WorkPoolName::exports).start([&](std::stop_token stop) {
    // An export's frames, given up at the stop.
    for (int frame = 0; frame < 3000 && !stop.stop_requested(); ++frame) {
      std::this_thread::sleep_for(1ms);
    }
    stopped = stop.stop_requested();
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(shutDownWorkPools(10s));
  EXPECT_TRUE(stopped) << "the work did not see the stop";

  std::atomic<bool> stopRequested = true;
  workPool(WorkPoolName::exports).start([&](std::stop_token stop) {
    stopRequested = stop.stop_requested();
  });
  EXPECT_TRUE(workPool(WorkPoolName::exports).waitForDone(10000));
  EXPECT_FALSE(stopRequested) << "work after a shutdown that ended got a stopped token";
}

Task<int> poolOfWork(const QObject* context, WorkPoolName name, bool* onPool, bool* onMain) {
  auto work = inBackground(context, name, [name] {
    return workPool(name).isCurrentThread() && !qtRasterPool().contains(QThread::currentThread());
  });
  *onPool = co_await work;
  *onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
  co_return 7;
}

TEST(WorkPools, BackgroundWorkRunsOnItsNamedPoolAndResumesOnTheMainThread) {
  for (WorkPoolName name : {WorkPoolName::waiting, WorkPoolName::preview, WorkPoolName::thumbnails,
                            WorkPoolName::exports}) {
    QObject context;
    bool onPool = false;
    bool onMain = false;
    Task<int> task = poolOfWork(&context, name, &onPool, &onMain);
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!task.isDone() && std::chrono::steady_clock::now() < giveUp) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(task.isDone()) << workPool(name).label();
    EXPECT_TRUE(onPool) << workPool(name).label();
    EXPECT_TRUE(onMain) << workPool(name).label();
  }
}

}  // namespace
}  // namespace brimlet
