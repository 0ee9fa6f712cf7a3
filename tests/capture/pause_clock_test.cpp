#include "capture/pause_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace brimlet {
namespace {

struct Mapping {
  double t;
  std::optional<double> expected;
};

void expectMappings(const PauseClock& clock, const std::vector<Mapping>& cases) {
  for (const Mapping& mapping : cases) {
    EXPECT_EQ(clock.recordingTime(mapping.t), mapping.expected) << "t = " << mapping.t;
  }
}

TEST(PauseClock, WithoutPausesEveryTimeIsItsOwnRecordingTime) {
  PauseClock clock;
  expectMappings(clock, {{0, 0}, {-3, -3}, {1e6, 1e6}, {12.25, 12.25}});
  EXPECT_EQ(clock.pausedDuration(100), 0);
}

TEST(PauseClock, ClosedAndOpenPausesDropTheirTimesAndMoveLaterOnes) {
  PauseClock clock;
  clock.pause(10);
  clock.resume(15);
  expectMappings(clock,
                 {{9, 9}, {10, std::nullopt}, {12, std::nullopt}, {15, std::nullopt}, {16, 11}});
  EXPECT_EQ(clock.pausedDuration(20), 5);

  clock.pause(30);
  expectMappings(clock, {{29.9, 24.9}, {30, std::nullopt}, {31, std::nullopt}, {9, 9}, {16, 11}});
  EXPECT_EQ(clock.pausedDuration(40), 15);
  // The open part is not clamped: a time before the open pause gives less.
  EXPECT_EQ(clock.pausedDuration(25), 0);
}

TEST(PauseClock, RequestsThatMakeNoSenseLeaveTheStateConsistent) {
  PauseClock clock;
  clock.resume(5);
  EXPECT_EQ(clock.state(), PauseClock::State{});

  clock.pause(10);
  clock.pause(12);
  EXPECT_EQ(clock.state().openSince, 10);
  clock.resume(14);
  EXPECT_EQ(clock.state().pauses, (std::vector<PauseClock::Interval>{{10, 14}}));

  // A resume at (or before) its pause's start closes it without an interval.
  clock.pause(20);
  clock.resume(20);
  clock.pause(30);
  clock.resume(29);
  EXPECT_EQ(clock.state(), (PauseClock::State{{{10, 14}}, std::nullopt}));
  expectMappings(clock, {{20, 16}, {30, 26}});
}

TEST(PauseClock, ResetForgetsThePreviousTake) {
  PauseClock clock;
  clock.pause(10);
  clock.resume(15);
  clock.pause(30);
  clock.reset();
  expectMappings(clock, {{12, 12}, {31, 31}});
  EXPECT_EQ(clock.pausedDuration(40), 0);
}

// Four threads map times while the main thread pauses and resumes. Pause k
// runs from 10k + 2 to 10k + 5. A mapping thread only asks for times before
// the end of the last pause it knows to be closed, so each answer is fixed
// whatever the main thread does meanwhile; a torn or half-made state shows as
// a wrong answer.
TEST(PauseClock, MappingThreadsSeeWholePausesWhileTheMainThreadPausesAndResumes) {
  PauseClock clock;
  constexpr int kPauses = 4000;
  std::atomic<int> closed{0};
  std::atomic<int> wrong{0};
  std::atomic<long> answered{0};

  auto expected = [](double t) -> std::optional<double> {
    const double k = std::floor(t / 10);
    const double into = t - 10 * k;
    if (into >= 2 && into <= 5) return std::nullopt;
    const double before = k + (into > 5 ? 1 : 0);
    return t - 3 * before;
  };

  std::vector<std::thread> mappers;
  for (int i = 0; i < 4; ++i) {
    mappers.emplace_back([&, i] {
      std::mt19937 random(static_cast<unsigned>(i));
      while (true) {
        const int known = closed.load(std::memory_order_acquire);
        if (known == 0) {
          std::this_thread::yield();
          continue;
        }
        const double limit = 10.0 * (known - 1) + 5;
        const double t = std::uniform_real_distribution<double>(0, limit)(random);
        if (clock.recordingTime(t) != expected(t)) wrong.fetch_add(1);
        answered.fetch_add(1);
        if (known == kPauses) return;
      }
    });
  }
  for (int k = 0; k < kPauses; ++k) {
    clock.pause(10.0 * k + 2);
    clock.resume(10.0 * k + 5);
    closed.store(k + 1, std::memory_order_release);
    // Keeps the mappers busy all along, however the threads are scheduled.
    while (answered.load() < k) std::this_thread::yield();
  }
  for (std::thread& mapper : mappers) mapper.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GE(answered.load(), kPauses - 1);
  EXPECT_EQ(clock.pausedDuration(1e9), 3.0 * kPauses);
}

}  // namespace
}  // namespace brimlet
