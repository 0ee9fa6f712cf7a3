// The program's end waits for what its lasting pools run, also for work that
// one pool's task hands to another, and gives up at its time limit.
#include "base/lasting_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

TEST(LastingPools, TheWaitCoversWorkHandedOnAndEndsAtItsLimit) {
  QThreadPool& first = makeLastingPool(1);
  QThreadPool& second = makeLastingPool(2, QThread::LowPriority);
  EXPECT_EQ(second.maxThreadCount(), 2);
  EXPECT_EQ(second.threadPriority(), QThread::LowPriority);

  std::atomic<bool> done = false;
  second.start([&] {
    std::this_thread::sleep_for(50ms);
    // Started on the first pool once the wait may already have looked at it.
    first.start([&] {
      std::this_thread::sleep_for(150ms);
      done = true;
    });
  });
  EXPECT_TRUE(waitForLastingPools(10000));
  EXPECT_TRUE(done);

  std::atomic<bool> slowDone = false;
  first.start([&] {
    std::this_thread::sleep_for(600ms);
    slowDone = true;
  });
  EXPECT_FALSE(waitForLastingPools(50)) << "the wait outlived its limit";
  EXPECT_TRUE(waitForLastingPools(10000));
  EXPECT_TRUE(slowDone);
  EXPECT_TRUE(waitForLastingPools(0)) << "idle pools need no time";
}

}  // namespace
}  // namespace brimlet
