#include "capture/screen_recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "capture/pause_clock.h"
#include "capture/recording_error.h"
#include "capture/recording_finishing.h"
#include "media/media_error.h"
#include "platform/host_clock.h"
#include "screen_fakes.h"

namespace brimlet {
namespace {

using platform::FrameStatus;
using testing::FakeScreenCapture;
using testing::WriterLog;

platform::ContentFilter displayFilter() {
  platform::ContentFilter filter;
  filter.style = platform::ContentFilter::Style::display;
  filter.displayID = 7;
  return filter;
}

struct Take {
  std::shared_ptr<FakeScreenCapture> capture = std::make_shared<FakeScreenCapture>();
  std::shared_ptr<WriterLog> log = std::make_shared<WriterLog>();
  std::shared_ptr<PauseClock> clock = std::make_shared<PauseClock>();
  ScreenRecorder recorder{capture, testing::fakeWriterFactory(log)};

  Take() { recorder.setPauseClock(clock); }
  void start() { recorder.start(displayFilter(), "recording.mov", 1280, 720, 60); }
  std::vector<std::int64_t> ticks() {
    std::lock_guard lock(log->mutex);
    return log->ticks;
  }
};

TEST(ScreenRecorder, StopWithoutAStartReturnsNoTimeAndZero) {
  Take take;
  const ScreenRecorder::Stopped stopped = take.recorder.stop();
  EXPECT_FALSE(stopped.firstFrameTime);
  EXPECT_EQ(stopped.duration, 0);
}

TEST(ScreenRecorder, StartsTheStreamWithTheTakesSettings) {
  Take take;
  take.start();
  EXPECT_EQ(take.capture->lastFilter, displayFilter());
  const platform::ScreenStreamConfiguration& configuration = take.capture->lastConfiguration;
  EXPECT_EQ(configuration.width, 1280);
  EXPECT_EQ(configuration.height, 720);
  EXPECT_DOUBLE_EQ(configuration.minimumFrameInterval, 1.0 / 60);
  EXPECT_FALSE(configuration.showsCursor);
  EXPECT_TRUE(configuration.scalesToFit);
  EXPECT_TRUE(configuration.preservesAspectRatio);
  EXPECT_EQ(configuration.queueDepth, 6);
  EXPECT_TRUE(take.log->started);
}

TEST(ScreenRecorder, OnlyCompleteFramesInOrderReachTheFileFromTheFirstOneOn) {
  Take take;
  take.start();
  const double base = platform::hostTimeSeconds() - 1;
  take.capture->send(FrameStatus::idle, base - 0.5);
  take.capture->send(FrameStatus::started, base - 0.4);
  take.capture->sendComplete(base);
  take.capture->send(FrameStatus::idle, base + 0.05);
  take.capture->sendComplete(base + 0.1);
  // Within half a tick of 1/600 s of the one before: the same tick.
  take.capture->sendComplete(base + 0.1 + 1.0 / 2000);
  take.capture->sendComplete(base + 0.05);
  take.capture->send(FrameStatus::blank, base + 0.15);
  take.capture->sendComplete(base + 0.2);
  const ScreenRecorder::Stopped stopped = take.recorder.stop();
  EXPECT_EQ(take.ticks(), (std::vector<std::int64_t>{0, 60, 120}));
  ASSERT_TRUE(stopped.firstFrameTime);
  EXPECT_DOUBLE_EQ(*stopped.firstFrameTime, base);
  EXPECT_EQ(take.recorder.firstFrameHostTime(), base);
  ScreenRecorder::Counters expected;
  expected.delivered = 9;
  expected.idle = 4;
  expected.outOfOrder = 2;
  expected.appended = 3;
  EXPECT_EQ(take.recorder.counters(), expected);
  EXPECT_TRUE(take.log->finished);
}

TEST(ScreenRecorder, APauseLeavesNoGapInTheVideo) {
  Take take;
  const double base = platform::hostTimeSeconds() - 20;
  take.clock->pause(base + 10);
  take.clock->resume(base + 15);
  take.start();
  for (double t : {0.0, 9.0, 10.0, 12.0, 15.0, 16.0}) take.capture->sendComplete(base + t);
  const ScreenRecorder::Stopped stopped = take.recorder.stop();
  EXPECT_EQ(take.ticks(), (std::vector<std::int64_t>{0, 5400, 6600}));
  EXPECT_EQ(take.recorder.counters().paused, 3);
  // The stop lies 20 s after the first frame, 5 s of them paused.
  EXPECT_NEAR(stopped.duration, 15, 0.5);
}

TEST(ScreenRecorder, AFrameThatFindsTheEncoderBusyIsDroppedAndTheNextOneAppended) {
  Take take;
  take.start();
  const double base = platform::hostTimeSeconds() - 1;
  take.capture->sendComplete(base);
  take.recorder.counters();  // waits for the frame
  {
    std::lock_guard lock(take.log->mutex);
    take.log->ready = false;
  }
  take.capture->sendComplete(base + 0.1);
  take.recorder.counters();
  {
    std::lock_guard lock(take.log->mutex);
    take.log->ready = true;
  }
  take.capture->sendComplete(base + 0.2);
  take.recorder.stop();
  EXPECT_EQ(take.ticks(), (std::vector<std::int64_t>{0, 120}));
  EXPECT_EQ(take.recorder.counters().busy, 1);
}

// The take cannot go on after a write failure: it ends at once, like a
// source that went away, not only at the person's stop; whether the append
// itself fails or the writer fails after taking it.
TEST(ScreenRecorder, AfterAFailedAppendNothingMoreIsAppendedAndTheTakeEnds) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "append refused" : "writer failed after an append");
    Take take;
    if (refused) {
      take.log->failAtAppend = 1;
    } else {
      take.log->failAfterAppend = 0;
    }
    std::vector<std::string> reports;
    take.recorder.setOnUnexpectedStop(
        [&](const platform::CaptureError& error) { reports.push_back(error.what()); });
    take.start();
    const double base = platform::hostTimeSeconds() - 1;
    for (int i = 0; i < 4; ++i) take.capture->sendComplete(base + 0.1 * i);
    take.capture->send(FrameStatus::idle, base + 1);
    try {
      take.recorder.stop();
      FAIL() << "the stop reported success";
    } catch (const MediaError& error) {
      EXPECT_STREQ(error.what(), "No space left on device");
    }
    EXPECT_EQ(take.ticks(), (std::vector<std::int64_t>{0}));
    EXPECT_TRUE(take.log->repeatedTicks.empty());
    EXPECT_EQ(reports, std::vector<std::string>{"No space left on device"});
  }
}

TEST(ScreenRecorder, AStillScreenLastsUntilTheStopAndAPausedStopEndsAtThePause) {
  {
    Take take;
    take.start();
    const double base = platform::hostTimeSeconds() - 2.5;
    take.capture->sendComplete(base);
    take.capture->sendComplete(base + 0.5);
    const ScreenRecorder::Stopped stopped = take.recorder.stop();
    EXPECT_NEAR(stopped.duration, 2.5, 0.25);
    ASSERT_TRUE(take.log->endTick);
    EXPECT_NEAR(static_cast<double>(*take.log->endTick) / 600, stopped.duration, 1e-9);
  }
  {
    Take take;
    take.start();
    const double now = platform::hostTimeSeconds();
    take.capture->sendComplete(now - 3);
    take.capture->sendComplete(now - 2.5);
    take.clock->pause(now - 1);
    const ScreenRecorder::Stopped stopped = take.recorder.stop();
    EXPECT_NEAR(stopped.duration, 2.0, 1.0 / 600);
  }
  {
    // A frame later than the stop instant still fits: the video never ends
    // before its last frame.
    Take take;
    take.start();
    const double now = platform::hostTimeSeconds();
    take.capture->sendComplete(now - 1);
    take.capture->sendComplete(now + 5);
    const ScreenRecorder::Stopped stopped = take.recorder.stop();
    EXPECT_DOUBLE_EQ(stopped.duration, 6.0);
  }
}

// The movie reaches the disk a fragment at a time, and a fragment is written
// only when a later frame comes: a still picture is appended again every
// half second, so that a crash in a still stretch keeps what came before.
TEST(ScreenRecorder, AStillPictureIsAppendedAgainEveryHalfSecondOutsidePauses) {
  Take take;
  const double base = platform::hostTimeSeconds() - 10;
  take.clock->pause(base + 2.2);
  take.clock->resume(base + 4.2);
  take.start();
  // Idle frames before the first picture repeat nothing.
  take.capture->send(FrameStatus::idle, base - 1);
  take.capture->sendComplete(base);
  for (int i = 1; i < 50; ++i) take.capture->send(FrameStatus::idle, base + 0.1 * i);
  // A blank frame (a window not shown) holds the picture too.
  take.capture->send(FrameStatus::blank, base + 5.1);
  take.capture->sendComplete(base + 5.2);
  take.capture->send(FrameStatus::idle, base + 5.3);
  take.recorder.stop();
  EXPECT_EQ(take.ticks(), (std::vector<std::int64_t>{0, 1920}));
  // Half a second of recording time after the picture before; the pause
  // from 2.2 s to 4.2 s takes out its 2 s (the idle frame at 4.5 s lies at
  // 2.5 s, the blank one at 3.1 s).
  EXPECT_EQ(take.log->repeatedTicks, (std::vector<std::int64_t>{300, 600, 900, 1200, 1500, 1860}));
  EXPECT_EQ(take.recorder.counters().repeated, 6);
  EXPECT_EQ(take.recorder.counters().appended, 2);
}

// A cast that sends a picture only when it changes sends nothing at all
// while the screen stays still: the recorder repeats the picture by itself.
TEST(ScreenRecorder, AStillPictureIsAppendedAgainWhenTheCaptureSendsNothing) {
  Take take;
  take.start();
  const double first = platform::hostTimeSeconds();
  take.capture->sendComplete(first);
  std::this_thread::sleep_for(std::chrono::milliseconds(1600));
  take.recorder.stop();
  std::vector<std::int64_t> repeated;
  {
    std::lock_guard lock(take.log->mutex);
    repeated = take.log->repeatedTicks;
  }
  ASSERT_GE(repeated.size(), 2u);
  // Every half second at least, from half a second after the picture on.
  EXPECT_GE(repeated.front(), 300);
  EXPECT_LE(repeated.front(), 480);
  for (std::size_t i = 1; i < repeated.size(); ++i) {
    EXPECT_GE(repeated[i] - repeated[i - 1], 300);
    EXPECT_LE(repeated[i] - repeated[i - 1], 480);
  }
}

TEST(ScreenRecorder, ATakeWithoutACompleteFrameFailsWithNoFramesAndCancelsTheWriter) {
  Take take;
  take.start();
  const double base = platform::hostTimeSeconds() - 1;
  take.capture->send(FrameStatus::idle, base);
  take.capture->send(FrameStatus::blank, base + 0.1);
  try {
    take.recorder.stop();
    FAIL() << "the stop reported success";
  } catch (const RecordingError& error) {
    EXPECT_EQ(error.which(), RecordingError::Case::noFrames);
    EXPECT_EQ(brimlet::describe(std::current_exception()),
              "The recording has no picture: the source sent no frames.");
  }
  EXPECT_TRUE(take.log->cancelled);
  EXPECT_FALSE(take.log->finished);
  EXPECT_FALSE(take.recorder.firstFrameHostTime());
}

TEST(ScreenRecorder, AFailedStartLeavesNoWriterOpen) {
  {
    Take take;
    take.capture->failStart = platform::CaptureError(platform::CaptureError::Case::sourceGone,
                                                     platform::CaptureError::Step::windowGone);
    EXPECT_THROW(take.start(), platform::CaptureError);
    EXPECT_TRUE(take.log->started);
    EXPECT_TRUE(take.log->cancelled);
    // Nothing is running: a stop has nothing to do.
    EXPECT_EQ(take.recorder.stop().duration, 0);
  }
  {
    Take take;
    take.log->refuseStart = true;
    take.log->failureText.reset();
    try {
      take.start();
      FAIL() << "the start reported success";
    } catch (const RecordingError& error) {
      EXPECT_EQ(error.which(), RecordingError::Case::writeFailed);
    }
    EXPECT_TRUE(take.log->cancelled);
    EXPECT_EQ(take.capture->streamsMade, 0);
  }
  {
    Take take;
    take.log->refuseStart = true;
    try {
      take.start();
      FAIL() << "the start reported success";
    } catch (const MediaError& error) {
      EXPECT_STREQ(error.what(), "No space left on device");
    }
  }
}

TEST(ScreenRecorder, AStreamThatEndsByItselfIsReportedAndTheStopStillFinishesTheFile) {
  Take take;
  std::atomic<int> reports{0};
  std::string message;
  take.recorder.setOnUnexpectedStop([&](const platform::CaptureError& error) {
    message = error.what();
    reports.fetch_add(1);
  });
  take.start();
  const double base = platform::hostTimeSeconds() - 1;
  take.capture->sendComplete(base);
  take.capture->endStream(platform::CaptureError(platform::CaptureError::Case::sourceGone,
                                                 platform::CaptureError::Step::other,
                                                 "The window is no longer available."));
  EXPECT_EQ(reports.load(), 1);
  EXPECT_EQ(message, "The window is no longer available.");
  const ScreenRecorder::Stopped stopped = take.recorder.stop();
  EXPECT_EQ(stopped.firstFrameTime, base);
  EXPECT_TRUE(take.log->finished);
}

TEST(ScreenRecorder, TheRecorderIsReusedForTheNextTake) {
  Take take;
  take.start();
  const double base = platform::hostTimeSeconds() - 1;
  take.capture->sendComplete(base);
  take.recorder.stop();
  take.start();
  take.capture->sendComplete(base + 0.5);
  take.capture->sendComplete(base + 0.6);
  const ScreenRecorder::Stopped stopped = take.recorder.stop();
  EXPECT_EQ(stopped.firstFrameTime, base + 0.5);
  EXPECT_EQ(take.recorder.counters().appended, 2);
}

TEST(ScreenVideoBitRate, ThreeBitsPerPixelWithAFloor) {
  EXPECT_EQ(screenVideoBitRate(1280, 720), 4'000'000);
  EXPECT_EQ(screenVideoBitRate(1920, 1080), 6'220'800);
  EXPECT_EQ(screenVideoBitRate(2880, 1800), 15'552'000);
}

}  // namespace
}  // namespace brimlet
