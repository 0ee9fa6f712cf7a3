// The reader of a cast's PipeWire stream against a source of the test's own
// that sends cursor metadata, as desktops do whose portal offers it (the
// test desktop's offers none): pictures, the cursor's picture for the cursor
// tracker, and the pointer's published position.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <atomic>
#include <mutex>

#include "capture/cursor_tracker.h"
#include "platform/published_pointer.h"
#include "platform/screen/screen_capture.h"
#include "platform/serial_queue.h"
#include "platform/wayland/screen_cast.h"
#include "tools/wayland/pipewire_test_source.h"
#include "wayland_desktop.h"

namespace brimlet {
namespace {

using fixtures::PipeWireTestSource;
using platform::wayland::ScreenCast;
using platform::wayland::ScreenCasts;

class CursorMetadataTest : public testing::WaylandDesktopTest {};

TEST_F(CursorMetadataTest, AStreamWithCursorMetadataGivesPicturesCursorEventsAPngAndPositions) {
  PipeWireTestSource source(320, 240, qRgb(0x30, 0x60, 0x90));
  const std::uint32_t node = source.nodeID();
  ASSERT_NE(node, 0u) << "the test source found no PipeWire daemon";
  platform::wayland::CastStream stream;
  stream.nodeID = node;
  stream.size = QSize(320, 240);
  stream.position = QPoint(100, 50);
  auto cast = std::make_shared<ScreenCast>(platform::wayland::CastSession{}, stream,
                                           [] { return platform::FileDescriptor(); });
  ScreenCasts::shared().add(cast);

  platform::SerialQueue queue("test.cast");
  std::mutex lock;  // guards frames and centre
  int frames = 0;
  QRgb centre = 0;
  platform::ScreenStreamConfiguration configuration;
  configuration.width = 160;  // half the source: scaled to fit
  configuration.height = 120;
  std::unique_ptr<platform::ScreenStream> screen = platform::systemScreenCapture()->makeStream(
      cast->filter(), configuration, queue,
      [&](platform::ScreenSample sample) {
        if (sample.status != platform::FrameStatus::complete) return;
        const auto& image = *sample.image;
        const QImage picture(image.pixels(), image.width(), image.height(), image.bytesPerLine(),
                             QImage::Format_RGB32);
        std::lock_guard guard(lock);
        ++frames;
        centre = picture.pixel(80, 60);
      },
      {});
  screen->startCapture();

  CursorTracker tracker;
  std::vector<std::int64_t> changes;
  tracker.start([&](std::int64_t id) { changes.push_back(id); }, 0.02);
  QElapsedTimer waited;
  waited.start();
  const auto enough = [&] {
    std::lock_guard guard(lock);
    return frames >= 5 && !changes.empty();
  };
  while (!enough() && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  const std::optional<QPointF> pointer = platform::publishedPointerPosition();
  tracker.stop();
  screen->stopCapture();
  queue.sync([] {});

  {
    std::lock_guard guard(lock);
    EXPECT_GE(frames, 5);
    EXPECT_EQ(centre & 0xffffff, 0x306090u);
  }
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

}  // namespace
}  // namespace brimlet
