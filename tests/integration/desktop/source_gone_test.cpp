#include <gtest/gtest.h>

#include <QWidget>
#include <atomic>
#include <mutex>

#include "capture/recording_finishing.h"
#include "capture/screen_recorder.h"
#include "capture/window_tracker.h"
#include "desktop_support.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using testing::waitUntil;

TEST(SourceGone, ARecordedWindowThatIsDestroyedEndsTheTakeOnceAndItsTrackingStops) {
  if (!testing::haveDisplay()) GTEST_SKIP() << "needs an X server";
  auto window = std::make_unique<QWidget>();
  window->setWindowFlag(Qt::X11BypassWindowManagerHint);
  window->setGeometry(QRect(200, 200, 320, 240));
  window->setStyleSheet("background: #3070c0");
  window->show();
  const auto id = static_cast<std::uint32_t>(window->winId());
  ASSERT_TRUE(waitUntil([&] { return WindowTracker::windowBounds(id).has_value(); }));
  testing::spin(0.2);

  ScreenRecorder recorder;
  std::mutex lock;  // guards `errors`: they come on a thread of the capture's
  std::vector<std::pair<platform::CaptureError::Case, std::string>> errors;
  recorder.setOnUnexpectedStop([&](const platform::CaptureError& error) {
    const std::scoped_lock guard(lock);
    errors.emplace_back(error.which(), describe(std::make_exception_ptr(error)));
  });
  testing::TempDir folder;
  platform::ContentFilter filter;
  filter.style = platform::ContentFilter::Style::window;
  filter.windowID = id;
  recorder.start(filter, folder / "recording.mov", 320, 240, 60);

  WindowTracker tracker;
  std::vector<Rect> frames;
  tracker.start(
      id, [&](const Rect& frame) { frames.push_back(frame); }, 1.0 / 60);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_TRUE(testing::xdotool({"windowmove", QString::number(id), "240", "260"}));
  EXPECT_TRUE(waitUntil([&] { return frames.size() >= 2; }));
  EXPECT_EQ(frames.back(), (Rect{240, 260, 320, 240}));
  testing::spin(0.3);

  const std::size_t framesBefore = frames.size();
  window.reset();
  EXPECT_TRUE(waitUntil([&] {
    const std::scoped_lock guard(lock);
    return !errors.empty();
  }));
  testing::spin(0.3);
  tracker.stop();
  EXPECT_EQ(frames.size(), framesBefore);
  {
    const std::scoped_lock guard(lock);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, platform::CaptureError::Case::sourceGone);
    EXPECT_EQ(errors[0].second,
              "The chosen window or display is no longer available. Choose another one.");
  }
  // What was recorded before the window went is kept.
  EXPECT_NO_THROW(recorder.stop());
}

}  // namespace
}  // namespace brimlet
