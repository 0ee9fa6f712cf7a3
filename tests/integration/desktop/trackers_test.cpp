#include <gtest/gtest.h>

#include <QCursor>
#include <QPixmap>
#include <QWidget>

#include "capture/cursor_tracker.h"
#include "capture/window_tracker.h"
#include "desktop_support.h"
#include "model/recording_bundle.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using testing::waitUntil;
using testing::xdotool;

// A window at a fixed place of the display whose pointer is a square of one
// colour with its hot spot at (hot, hot).
std::unique_ptr<QWidget> cursorWindow(QRect frame, QColor color, int size, int hot) {
  auto window = std::make_unique<QWidget>();
  window->setWindowFlag(Qt::X11BypassWindowManagerHint);
  window->setGeometry(frame);
  QPixmap picture(size, size);
  picture.fill(color);
  window->setCursor(QCursor(picture, hot, hot));
  window->show();
  return window;
}

TEST(DesktopTrackers, ReportCursorsAsTheyChangeAndKeepEachPictureOnce) {
  if (!testing::haveDisplay()) GTEST_SKIP() << "needs an X server";
  const auto red = cursorWindow(QRect(300, 300, 200, 200), QColor(220, 0, 0), 16, 3);
  const auto blue = cursorWindow(QRect(600, 300, 200, 200), QColor(0, 0, 220), 24, 5);
  ASSERT_TRUE(waitUntil([&] { return red->isVisible() && blue->isVisible(); }));
  testing::spin(0.3);
  ASSERT_TRUE(xdotool({"mousemove", "400", "400"}));
  testing::spin(0.3);

  CursorTracker tracker;
  std::vector<std::int64_t> ids;
  tracker.start([&](std::int64_t id) { ids.push_back(id); }, 1.0 / 30);
  ASSERT_EQ(ids, (std::vector<std::int64_t>{0}));
  ASSERT_TRUE(xdotool({"mousemove", "700", "400"}));
  EXPECT_TRUE(waitUntil([&] { return ids.size() >= 2; }));
  ASSERT_TRUE(xdotool({"mousemove", "410", "400"}));
  EXPECT_TRUE(waitUntil([&] { return ids.size() >= 3; }));
  testing::spin(0.2);
  tracker.stop();
  EXPECT_EQ(ids, (std::vector<std::int64_t>{0, 1, 0}));

  ASSERT_EQ(tracker.cursors().size(), 2u);
  EXPECT_EQ(tracker.cursors()[0].hotSpotX, 3);
  EXPECT_EQ(tracker.cursors()[1].width, 24);
  testing::TempDir folder;
  const RecordingBundle bundle = RecordingBundle::create(folder.path(), "Cursors");
  bundle.writeCursors(tracker.cursors(), tracker.images());
  const std::vector<std::pair<const char*, QColor>> expected = {
      {"cursor-0.png", QColor(220, 0, 0)}, {"cursor-1.png", QColor(0, 0, 220)}};
  for (const auto& [file, color] : expected) {
    QImage written;
    ASSERT_TRUE(written.load(QString::fromStdString((bundle.cursorsFolder() / file).string())))
        << file;
    EXPECT_EQ(written.pixelColor(written.width() / 2, written.height() / 2), color) << file;
    EXPECT_EQ(written.pixelColor(0, 0).alpha(), 255) << file;
  }
}

TEST(DesktopTrackers, FollowAMovingWindowUntilItIsGone) {
  if (!testing::haveDisplay()) GTEST_SKIP() << "needs an X server";
  auto window = std::make_unique<QWidget>();
  window->setWindowFlag(Qt::X11BypassWindowManagerHint);
  window->setGeometry(QRect(100, 120, 320, 240));
  window->show();
  ASSERT_TRUE(waitUntil([&] { return WindowTracker::windowBounds(window->winId()).has_value(); }));
  const auto id = static_cast<std::uint32_t>(window->winId());

  WindowTracker tracker;
  std::vector<Rect> frames;
  tracker.start(
      id, [&](const Rect& frame) { frames.push_back(frame); }, 1.0 / 60);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], (Rect{100, 120, 320, 240}));
  ASSERT_TRUE(xdotool({"windowmove", QString::number(id), "260", "300"}));
  EXPECT_TRUE(waitUntil([&] { return frames.size() >= 2; }));
  EXPECT_EQ(frames.back(), (Rect{260, 300, 320, 240}));

  const std::size_t before = frames.size();
  window.reset();
  testing::spin(0.3);
  EXPECT_FALSE(WindowTracker::windowBounds(id).has_value());
  EXPECT_EQ(frames.size(), before);
  tracker.stop();
}

}  // namespace
}  // namespace brimlet
