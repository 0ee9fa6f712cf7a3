#include "platform/host_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace brimlet::platform {
namespace {

TEST(HostClock, CountsMonotonicSeconds) {
  const double before = hostTimeSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double after = hostTimeSeconds();
  EXPECT_GE(after - before, 0.019);
  EXPECT_LT(after - before, 5.0);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  EXPECT_NEAR(static_cast<double>(now.tv_sec), hostTimeSeconds(), 1.0);
}

}  // namespace
}  // namespace brimlet::platform
