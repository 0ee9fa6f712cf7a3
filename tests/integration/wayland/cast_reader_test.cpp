// The reader of a cast's PipeWire stream against a source of the test's own
// that sends cursor metadata, as desktops do whose portal offers it (the
// test desktop's offers none): pictures for every reader of the cast at its
// own size and rate, the cursor's picture for the cursor tracker, and the
// pointer's published position.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/published_pointer.h"
#include "base/serial_queue.h"
#include "capture/cursor_tracker.h"
#include "capture/desktop_preview_engine.h"
#include "capture/desktop_take_recorders.h"
#include "platform/screen/screen_capture.h"
#include "platform/wayland/screen_cast.h"
#include "tools/wayland/pipewire_test_source.h"
#include "wayland_desktop.h"

namespace brimlet {
namespace {

using fixtures::PipeWireTestSource;
using platform::wayland::ScreenCast;
using platform::wayland::ScreenCasts;

class CastReaderTest : public testing::WaylandDesktopTest {
 protected:
  // A cast of a test source, the way the portal would have given it.
  std::shared_ptr<ScreenCast> castOf(std::uint32_t node,
                                     std::uint32_t type = platform::wayland::monitorSource) {
    platform::wayland::CastStream stream;
    stream.nodeID = node;
    stream.sourceType = type;
    stream.size = QSize(320, 240);
    stream.position = type == platform::wayland::monitorSource ? QPoint(100, 50) : QPoint();
    auto cast = std::make_shared<ScreenCast>(platform::wayland::CastSession{}, stream,
                                             [] { return platform::FileDescriptor(); });
    ScreenCasts::shared().add(cast);
    return cast;
  }
};

// What one reader of a cast saw.
struct Seen {
  std::mutex lock;  // guards the rest
  int frames = 0;
  QSize size;
  QRgb centre = 0;
  double closest = 1e9;  // the shortest time between two pictures
  double last = -1;

  platform::ScreenCapture::Output output() {
    return [this](platform::ScreenSample sample) {
      if (sample.status != platform::FrameStatus::complete) return;
      const auto& image = *sample.image;
      const QImage picture(image.pixels(), image.width(), image.height(), image.bytesPerLine(),
                           QImage::Format_RGB32);
      std::lock_guard guard(lock);
      ++frames;
      if (last >= 0) closest = std::min(closest, sample.hostTime - last);
      last = sample.hostTime;
      size = picture.size();
      centre = picture.pixel(picture.width() / 2, picture.height() / 2);
    };
  }
  int count() {
    std::lock_guard guard(lock);
    return frames;
  }
};

platform::ScreenStreamConfiguration configuration(int width, int height, double rate) {
  platform::ScreenStreamConfiguration c;
  c.width = width;
  c.height = height;
  c.minimumFrameInterval = 1 / rate;
  return c;
}

TEST_F(CastReaderTest, TheRecorderAndThePreviewReadOneCastEachAtItsOwnSizeAndRate) {
  PipeWireTestSource source(320, 240, qRgb(0x30, 0x60, 0x90));
  const std::uint32_t node = source.nodeID();
  ASSERT_NE(node, 0u) << "the test source found no PipeWire daemon";
  const std::shared_ptr<ScreenCast> cast = castOf(node);
  SerialQueue queue("test.cast");
  Seen recorded;
  Seen previewed;
  auto capture = platform::systemScreenCapture();
  auto recording = capture->makeStream(cast->filter(), configuration(320, 240, 60), queue,
                                       recorded.output(), {});
  auto preview = capture->makeStream(cast->filter(), configuration(160, 90, 15), queue,
                                     previewed.output(), {});
  recording->startCapture();
  preview->startCapture();
  QElapsedTimer waited;
  waited.start();
  while (recorded.count() < 30 && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  preview->stopCapture();
  recording->stopCapture();
  queue.sync([] {});
  const int all = recorded.count();
  EXPECT_GE(all, 30);
  EXPECT_EQ(recorded.size, QSize(320, 240));
  EXPECT_EQ(recorded.centre & 0xffffff, 0x306090u);
  // The source sends 30 pictures a second; the preview's come no closer
  // than its rate allows (a little early counts), however the source runs.
  EXPECT_GT(previewed.count(), 1);
  EXPECT_GE(previewed.closest, 0.8 / 15 - 1e-6);
  EXPECT_EQ(previewed.size, QSize(160, 90));
  EXPECT_EQ(previewed.centre & 0xffffff, 0x306090u);
}

TEST_F(CastReaderTest, CursorMetadataGivesCursorEventsAPngAndPointerPositions) {
  PipeWireTestSource source(320, 240, qRgb(0x30, 0x60, 0x90));
  const std::uint32_t node = source.nodeID();
  ASSERT_NE(node, 0u) << "the test source found no PipeWire daemon";
  const std::shared_ptr<ScreenCast> cast = castOf(node);

  // The cursor comes with the pictures: a stream must run.
  SerialQueue queue("test.cast");
  Seen seen;
  auto screen = platform::systemScreenCapture()->makeStream(
      cast->filter(), configuration(320, 240, 60), queue, seen.output(), {});
  screen->startCapture();

  CursorTracker tracker;
  std::vector<std::int64_t> changes;
  tracker.start([&](std::int64_t id) { changes.push_back(id); }, 0.02);
  QElapsedTimer waited;
  waited.start();
  while ((seen.count() < 5 || changes.empty()) && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  const std::optional<QPointF> pointer = publishedPointerPosition();
  tracker.stop();
  screen->stopCapture();
  queue.sync([] {});

  ASSERT_FALSE(changes.empty()) << "no cursor came with the stream";
  EXPECT_EQ(changes.front(), 0);
  ASSERT_EQ(tracker.cursors().size(), 1u) << "one picture, however often it comes";
  const CursorImageInfo& info = tracker.cursors().front();
  EXPECT_EQ(info.hotSpotX, PipeWireTestSource::kHotSpotX);
  EXPECT_EQ(info.hotSpotY, PipeWireTestSource::kHotSpotY);
  EXPECT_EQ(info.width, PipeWireTestSource::kCursorSide);
  ASSERT_TRUE(tracker.images().contains(0));
  const std::string& png = tracker.images().at(0);
  const QImage decoded = QImage::fromData(reinterpret_cast<const uchar*>(png.data()),
                                          static_cast<int>(png.size()), "PNG");
  ASSERT_EQ(decoded.size(),
            QSize(PipeWireTestSource::kCursorSide, PipeWireTestSource::kCursorSide));
  EXPECT_EQ(decoded.pixel(8, 8), qRgba(0xff, 0, 0, 0xff));
  // In global points: the cast's place on the desktop plus the stream's.
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->y(), 50 + PipeWireTestSource::kCursorRow);
  EXPECT_GE(pointer->x(), 100);
  EXPECT_LT(pointer->x(), 100 + 320);
}

// A take's and a preview's size come from the display's or window's frame;
// a Wayland window has none but its cast's size.
TEST_F(CastReaderTest, ATakeOfASharedWindowOrDisplayIsSizedByItsCast) {
  const std::shared_ptr<ScreenCast> display = castOf(7001);
  const std::shared_ptr<ScreenCast> window = castOf(7002, platform::wayland::windowSource);
  DesktopTakeRecorders recorders;
  EXPECT_EQ(recorders.displayBounds(7001), (Rect{100, 50, 320, 240}));
  EXPECT_EQ(recorders.windowBounds(7002), (Rect{0, 0, 320, 240}));
  EXPECT_EQ(recorders.windowBounds(7001), std::nullopt);
  EXPECT_EQ(recorders.displayBounds(7002), std::nullopt);
  // The live preview frames its picture the same way.
  const PreviewDesktop preview = PreviewDesktop::system(nullptr);
  EXPECT_EQ(preview.windowBounds(7002), (Rect{0, 0, 320, 240}));
  EXPECT_EQ(preview.displayBounds(7001), (Rect{100, 50, 320, 240}));
}

}  // namespace
}  // namespace brimlet
