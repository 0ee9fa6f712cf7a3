#include <gtest/gtest.h>

#include <deque>

#include "capture/cursor_tracker.h"
#include "capture/window_tracker.h"

namespace brimlet {
namespace {

QImage solid(int size, QColor color) {
  QImage image(size, size, QImage::Format_RGBA8888);
  image.fill(color);
  return image;
}

// Shows the cursor the test sets.
class FakeCursorSource final : public platform::CursorSource {
 public:
  explicit FakeCursorSource(std::optional<platform::CursorImage>* shown) : shown_(shown) {}
  std::optional<platform::CursorImage> currentCursor() override { return *shown_; }

 private:
  std::optional<platform::CursorImage>* shown_;
};

struct CursorFixture {
  std::optional<platform::CursorImage> shown;
  std::uint32_t serial = 0;
  CursorTracker tracker{[this] { return std::make_unique<FakeCursorSource>(&shown); }};
  std::vector<std::int64_t> reported;

  void show(QImage image, int hotX, int hotY) {
    shown = platform::CursorImage{std::move(image), hotX, hotY, ++serial};
  }
  void start() {
    tracker.start([this](std::int64_t id) { reported.push_back(id); }, 1.0 / 30);
  }
};

TEST(CursorTracker, ReportsEachChangeWithTheIdOfItsPicture) {
  CursorFixture fixture;
  const QImage arrow = solid(16, QColor(255, 0, 0, 128));
  const QImage beam = solid(8, Qt::blue);
  fixture.show(arrow, 1, 1);
  fixture.start();
  fixture.tracker.poll();  // unchanged: nothing
  fixture.show(beam, 4, 4);
  fixture.tracker.poll();
  fixture.show(arrow, 1, 1);  // a new serial, but the same picture as id 0
  fixture.tracker.poll();
  fixture.tracker.poll();
  fixture.show(arrow, 2, 1);  // another hot spot
  fixture.tracker.poll();
  fixture.tracker.stop();
  fixture.show(beam, 4, 4);
  fixture.tracker.poll();  // stopped: no callback

  EXPECT_EQ(fixture.reported, (std::vector<std::int64_t>{0, 1, 0, 2}));
  const std::vector<CursorImageInfo>& cursors = fixture.tracker.cursors();
  ASSERT_EQ(cursors.size(), 3u);
  EXPECT_EQ(cursors[1], (CursorImageInfo{1, "cursor-1.png", 4, 4, 8, 8}));
  EXPECT_EQ(cursors[2].hotSpotX, 2);
  ASSERT_EQ(fixture.tracker.images().size(), 3u);
  // The PNG keeps straight alpha: half-transparent red stays red.
  QImage decoded;
  ASSERT_TRUE(
      decoded.loadFromData(QByteArray::fromStdString(fixture.tracker.images().at(0)), "png"));
  EXPECT_EQ(decoded.size(), QSize(16, 16));
  EXPECT_EQ(decoded.pixelColor(3, 3), QColor(255, 0, 0, 128));
}

TEST(CursorTracker, ACursorWithoutAPictureIsListedWithoutBytesAndAStartForgets) {
  CursorFixture fixture;
  fixture.show(QImage(), 0, 0);
  fixture.start();
  EXPECT_EQ(fixture.reported, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(fixture.tracker.cursors().size(), 1u);
  EXPECT_TRUE(fixture.tracker.images().empty());

  fixture.shown.reset();  // no cursor to read: nothing happens
  fixture.tracker.poll();
  fixture.show(solid(4, Qt::green), 0, 0);
  fixture.start();
  EXPECT_EQ(fixture.reported, (std::vector<std::int64_t>{0, 0}));
  EXPECT_EQ(fixture.tracker.images().size(), 1u);
}

TEST(WindowTracker, ReportsTheFirstFrameAndEveryChangeButNotAGap) {
  std::deque<std::optional<Rect>> readings = {Rect{10, 20, 300, 200}, Rect{10, 20, 300, 200},
                                              std::nullopt,           Rect{10, 20, 300, 200},
                                              Rect{15, 20, 300, 200}, std::nullopt};
  WindowTracker tracker([&](std::uint32_t id) -> std::optional<Rect> {
    EXPECT_EQ(id, 42u);
    if (readings.empty()) return std::nullopt;
    std::optional<Rect> next = readings.front();
    readings.pop_front();
    return next;
  });
  std::vector<Rect> reported;
  tracker.start(
      42, [&](const Rect& frame) { reported.push_back(frame); }, 1.0 / 60);
  while (!readings.empty()) tracker.poll();
  tracker.stop();
  EXPECT_EQ(reported, (std::vector<Rect>{Rect{10, 20, 300, 200}, Rect{15, 20, 300, 200}}));
}

}  // namespace
}  // namespace brimlet
