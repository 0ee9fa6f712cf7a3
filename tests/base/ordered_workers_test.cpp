#include "base/ordered_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brimlet {
namespace {

// Jobs that end in any order (the earlier ones sleep longer) are taken in the order given, never
// more than the window ahead of the taker, with one thread or several.
TEST(OrderedWorkers, ResultsComeInTheOrderGivenWithinTheWindow) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    OrderedWorkers<int> workers(threads, 5);
    std::atomic<int> given{0};
    std::vector<int> taken;
    int mostAhead = 0;
    const auto take = [&](int&& value) {
      taken.push_back(value);
      mostAhead = std::max(mostAhead, given.load() - static_cast<int>(taken.size()));
    };
    for (int i = 0; i < 40; ++i) {
      ++given;
      workers.submit(
          [i] {
            std::this_thread::sleep_for(std::chrono::microseconds(200 * (3 - i % 4)));
            return i;
          },
          take);
    }
    workers.drain(take);
    ASSERT_EQ(taken.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(taken[i], i);
    EXPECT_LE(mostAhead, 5);
  }
}

// A job that fails is reported at its turn: every result before it is taken first.
TEST(OrderedWorkers, AFailureComesAtItsTurnAfterTheResultsBeforeIt) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    OrderedWorkers<int> workers(threads, 4);
    std::vector<int> taken;
    const auto take = [&](int&& value) { taken.push_back(value); };
    bool thrown = false;
    try {
      for (int i = 0; i < 20; ++i) {
        workers.submit(
            [i] {
              if (i == 7) throw std::runtime_error("seven");
              return i;
            },
            take);
      }
      workers.drain(take);
    } catch (const std::runtime_error& error) {
      thrown = true;
      EXPECT_STREQ(error.what(), "seven");
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  }
}

}  // namespace
}  // namespace brimlet
