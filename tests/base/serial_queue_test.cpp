#include "base/serial_queue.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brimlet {
namespace {

TEST(SerialQueue, RunsWorkInOrderOnOneNamedThread) {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::string name;
  {
    SerialQueue queue("Brimlet.ScreenRecorder.samples");
    EXPECT_EQ(queue.label(), "Brimlet.ScreenRecorder.samples");
    EXPECT_FALSE(queue.isCurrent());
    for (int i = 0; i < 100; ++i) {
      queue.async([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
    const bool current = queue.sync([&] {
      char buffer[32] = {};
      pthread_getname_np(pthread_self(), buffer, sizeof buffer);
      name = buffer;
      return queue.isCurrent();
    });
    EXPECT_TRUE(current);
    // What is still queued runs before the queue goes.
    for (int i = 100; i < 200; ++i) queue.async([&, i] { order.push_back(i); });
  }
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  for (const std::thread::id& id : threads) EXPECT_EQ(id, threads.front());
  EXPECT_NE(threads.front(), std::this_thread::get_id());
  EXPECT_EQ(name, "ScreenRecorder.");
}

TEST(SerialQueue, SyncWaitsForTheWorkAndPassesOnItsResultAndItsException) {
  SerialQueue queue("Brimlet.Test");
  std::atomic<bool> slowDone{false};
  queue.async([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    slowDone = true;
  });
  // Serialised behind the slow item.
  EXPECT_TRUE(queue.sync([&] { return slowDone.load(); }));
  EXPECT_EQ(queue.sync([] { return std::string("answer"); }), "answer");
  EXPECT_THROW(queue.sync([] { throw std::runtime_error("no"); }), std::runtime_error);
  // The queue goes on after a sync that threw.
  EXPECT_EQ(queue.sync([] { return 7; }), 7);
}

TEST(SerialQueueDeathTest, SyncFromTheQueuesOwnThreadIsAProgrammingError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        SerialQueue queue("Brimlet.Test");
        queue.sync([&] { queue.sync([] {}); });
      },
      "sync onto the queue from its own thread");
}

}  // namespace
}  // namespace brimlet
