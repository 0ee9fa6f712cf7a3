// A worker that waits for a sequence on the main thread (the portal's
// requests): it gets the result or the failure, and never waits for ever.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <stop_token>

#include "base/async_task.h"

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Runs `work` on a thread of its own while the event loop runs here.
template <class Work>
auto onWorker(Work work) {
  auto done = std::async(std::launch::async, std::move(work));
  while (done.wait_for(5ms) != std::future_status::ready) QCoreApplication::processEvents();
  return done.get();
}

Task<int> answerLater(const QObject* context, int value) {
  auto waiting = sleepFor(context, 20ms);
  co_await waiting;
  if (value < 0) throw std::runtime_error("no answer");
  co_return value;
}

TEST(MainThreadWait, TheWorkerGetsTheResultOrTheFailure) {
  QObject context;
  EXPECT_EQ(
      onWorker([&] { return waitOnMainThread<int>([&] { return answerLater(&context, 7); }, {}); }),
      7);
  EXPECT_THROW(onWorker([&] {
                 return waitOnMainThread<int>([&] { return answerLater(&context, -1); }, {});
               }),
               std::runtime_error);
}

TEST(MainThreadWait, ASequenceAbandonedOrAStopEndsTheWait) {
  auto context = std::make_unique<QObject>();
  QObject* owner = context.get();
  bool started = false;  // main thread only
  auto abandoned = std::async(std::launch::async, [owner, &started] {
    return waitOnMainThread<int>(
        [owner, &started] {
          started = true;
          return answerLater(owner, 1);
        },
        {});
  });
  // Once the sequence waits, its owner goes.
  while (!started) QCoreApplication::processEvents();
  context.reset();
  while (abandoned.wait_for(5ms) != std::future_status::ready) QCoreApplication::processEvents();
  EXPECT_THROW(abandoned.get(), SequenceAbandoned);

  // The main thread never runs the sequence here; the stop ends the wait.
  std::stop_source stop;
  auto stopped = std::async(std::launch::async, [&] {
    return waitOnMainThread<int>([] { return answerLater(nullptr, 1); }, stop.get_token());
  });
  std::this_thread::sleep_for(50ms);
  stop.request_stop();
  EXPECT_THROW(stopped.get(), SequenceAbandoned);
  QCoreApplication::processEvents();

  // The main thread itself would wait for ever: it is told at once.
  EXPECT_THROW(waitOnMainThread<int>([] { return answerLater(nullptr, 1); }, {}), std::logic_error);
}

}  // namespace
}  // namespace brimlet
