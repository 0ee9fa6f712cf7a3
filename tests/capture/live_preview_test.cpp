#include "capture/live_preview.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>

#include "capture/desktop_preview_engine.h"
#include "controller_fixture.h"
#include "platform/camera/fake_camera.h"
#include "screen_fakes.h"

namespace brimlet::testing {
namespace {

namespace fs = std::filesystem;

// An engine that only counts and lets the test publish as it would.
struct FakeEngine final : LivePreviewEngine {
  std::atomic<int> starts = 0;
  std::atomic<int> stops = 0;
  std::function<void(QImage)> publish;
  void start() override { ++starts; }
  void stop() override { ++stops; }
};

class LivePreviewTest : public ::testing::Test {
 protected:
  LivePreview preview{
      [this](const LivePreview::Configuration& configuration, std::function<void(QImage)> publish) {
        auto engine = std::make_shared<FakeEngine>();
        engine->publish = std::move(publish);
        engines.push_back(engine);
        configurations.push_back(configuration);
        return engine;
      }};
  std::vector<std::shared_ptr<FakeEngine>> engines;
  std::vector<LivePreview::Configuration> configurations;
  PickedSource source = ControllerTest::displaySource();

  void update(const WebcamStyle& webcam = {}, std::optional<fs::path> folder = std::nullopt,
              OutputFormat format = OutputFormat::wide) {
    preview.update(source, std::string("cam"), format, FrameStyle{}, webcam, folder);
  }
};

TEST_F(LivePreviewTest, AnEngineServesOneConfiguration) {
  update();
  update({}, fs::path("/elsewhere"));  // the image folder is no part of it
  ASSERT_EQ(engines.size(), 1u);
  ASSERT_TRUE(waitUntil([&] { return engines[0]->starts == 1; }));
  WebcamStyle bigger;
  bigger.size = 0.3;
  update(bigger);
  ASSERT_EQ(engines.size(), 2u);
  EXPECT_TRUE(waitUntil([&] { return engines[0]->stops == 1; }));
  preview.stop();
  update(bigger);
  EXPECT_EQ(engines.size(), 3u);
  EXPECT_TRUE(waitUntil([&] { return engines[1]->stops == 1; }));
}

TEST_F(LivePreviewTest, OnlyTheCurrentEnginesPicturesAreShown) {
  update();
  QImage picture(640, 360, QImage::Format_RGBA8888_Premultiplied);
  picture.fill(Qt::red);
  engines[0]->publish(picture);
  ASSERT_TRUE(waitUntil([&] { return !preview.image().isNull(); }));
  EXPECT_EQ(preview.image().size(), QSize(640, 360));

  // A picture the engine composed while it was being stopped comes late.
  Task<void> stopped = preview.stopAndWait();
  EXPECT_TRUE(preview.image().isNull());
  ASSERT_TRUE(waitUntil([&] { return stopped.isDone(); }));
  EXPECT_EQ(engines[0]->stops, 1);
  engines[0]->publish(picture);
  spin(0.1);
  EXPECT_TRUE(preview.image().isNull());

  update();
  engines[0]->publish(picture);
  spin(0.1);
  EXPECT_TRUE(preview.image().isNull());
  engines[1]->publish(picture);
  EXPECT_TRUE(waitUntil([&] { return !preview.image().isNull(); }));
}

// While the main thread is held up, the engine's pictures do not queue up:
// the newest waits and replaces the one before it.
TEST_F(LivePreviewTest, PicturesForAHeldUpMainThreadAreCoalesced) {
  update();
  QSignalSpy shown(&preview, &LivePreview::imageChanged);
  for (int i = 1; i <= 30; ++i) {
    QImage picture(64, 36, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(QColor(i, 0, 0));
    engines[0]->publish(picture);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(shown.count(), 1);
  EXPECT_EQ(preview.image().pixelColor(0, 0).red(), 30) << "the newest picture is shown";
  EXPECT_EQ(preview.picturesReplaced(), 29);
}

TEST_F(LivePreviewTest, TheAspectRatioFollowsTheFormat) {
  const std::vector<std::pair<OutputFormat, double>> rows = {
      {OutputFormat::wide, 16.0 / 9},
      {OutputFormat::tall, 0.5625},
      {OutputFormat::square, 1},
      {OutputFormat::gif, 16.0 / 9},
  };
  EXPECT_DOUBLE_EQ(preview.aspectRatio(), 16.0 / 9);
  for (const auto& [format, ratio] : rows) {
    update({}, std::nullopt, format);
    EXPECT_DOUBLE_EQ(preview.aspectRatio(), ratio);
  }
}

TEST(LivePreviewSettings, TheFrameStyleIsClampedAndTheCursorHidden) {
  FrameStyle none;
  none.fill = FrameStyle::Fill::none();
  none.padding = 0.1;
  const RenderSettings bare = LivePreview::previewSettings(OutputFormat::wide, none, {});
  EXPECT_EQ(bare.padding, 0);
  EXPECT_EQ(bare.cornerRadius, 0);
  EXPECT_EQ(bare.shadowOpacity, 0);
  EXPECT_TRUE(bare.hidesCursor);
  EXPECT_FALSE(bare.highQualityScaling);

  FrameStyle wild;
  wild.padding = 0.5;
  wild.cornerRadius = 60;
  wild.shadow = -1;
  const RenderSettings clamped =
      LivePreview::previewSettings(OutputFormat::square, wild, fs::path("/presets"));
  EXPECT_EQ(clamped.padding, 0.2);
  EXPECT_EQ(clamped.cornerRadius, 40);
  EXPECT_EQ(clamped.shadowOpacity, 0);
  EXPECT_EQ(clamped.imageFolder, fs::path("/presets"));
}

TEST(LivePreviewStream, IsAtMost640PointsOfTheSourceWideAndEven) {
  struct Row {
    Rect rect;
    double scale;
    QSize size;
  };
  const std::vector<Row> rows = {
      {{0, 0, 1512, 982}, 2, {1280, 830}}, {{0, 0, 300, 200}, 1, {300, 200}},
      {{0, 0, 1, 1}, 1, {2, 2}},           {{0, 0, 1077, 601}, 1, {638, 356}},
      {{0, 0, 301, 201}, 1, {300, 200}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DesktopPreviewEngine::streamSize(row.rect, row.scale), row.size)
        << row.rect.width << " at " << row.scale;
  }
}

// The desktop engine over a fake capture: the stream it asks for, the
// picture it publishes, and nothing for a source that is gone.
TEST(DesktopPreviewEngine, PublishesComposedPicturesOfThePreviewsWidth) {
  auto capture = std::make_shared<FakeScreenCapture>();
  PreviewDesktop desktop;
  desktop.capture = capture;
  std::optional<Rect> display = Rect{0, 0, 1920, 1080};
  desktop.displayBounds = [&](std::uint32_t) { return display; };
  desktop.windowBounds = [](std::uint32_t) { return std::nullopt; };
  std::mutex lock;
  std::vector<QSize> published;
  PickedSource source = ControllerTest::displaySource();
  source.filter.pointPixelScale = 1;
  DesktopPreviewEngine engine(desktop, source,
                              LivePreview::previewSettings(OutputFormat::wide, FrameStyle{}, {}),
                              [&](QImage picture) {
                                const std::scoped_lock guard(lock);
                                published.push_back(picture.size());
                              });
  engine.start();
  EXPECT_EQ(capture->lastConfiguration.width, 640);
  EXPECT_EQ(capture->lastConfiguration.height, 360);
  EXPECT_EQ(capture->lastConfiguration.queueDepth, 3);
  EXPECT_DOUBLE_EQ(capture->lastConfiguration.minimumFrameInterval, 1.0 / 15);
  capture->sendComplete(1.0);
  capture->send(platform::FrameStatus::idle, 1.1);
  ASSERT_TRUE(waitUntil([&] {
    const std::scoped_lock guard(lock);
    return !published.empty();
  }));
  engine.stop();
  capture->sendComplete(1.2);
  spin(0.1);
  const std::scoped_lock guard(lock);
  EXPECT_EQ(published, std::vector<QSize>{QSize(640, 360)});

  display = std::nullopt;
  DesktopPreviewEngine gone(desktop, source, RenderSettings{}, [](QImage) {});
  const int before = capture->streamsMade;
  gone.start();
  EXPECT_EQ(capture->streamsMade, before);
}

// The last picture of a preview of a 1920 × 1080 display with the camera
// `id` (none: no camera) in `style`, from a camera system holding "cam":
// screen frames are sent until `enough` holds of the last picture, for at
// most 10 s, or for half a second without `enough`.
QImage previewPicture(std::optional<std::string> id, WebcamStyle style = {},
                      std::function<bool(const QImage&)> enough = {}) {
  auto capture = std::make_shared<FakeScreenCapture>();
  auto cameras = std::make_shared<platform::FakeCameraSystem>();
  cameras->add({"cam", "Camera"}, {});
  PreviewDesktop desktop;
  desktop.capture = capture;
  desktop.cameras = cameras;
  desktop.displayBounds = [](std::uint32_t) { return Rect{0, 0, 1920, 1080}; };
  desktop.windowBounds = [](std::uint32_t) { return std::nullopt; };
  std::mutex lock;
  QImage last;
  PickedSource source = ControllerTest::displaySource();
  source.filter.pointPixelScale = 1;
  DesktopPreviewEngine engine(
      desktop, source, LivePreview::previewSettings(OutputFormat::wide, FrameStyle{}, {}),
      [&](QImage picture) {
        const std::scoped_lock guard(lock);
        last = picture.copy();
      },
      id, style);
  engine.start();
  const auto picture = [&] {
    const std::scoped_lock guard(lock);
    return last;
  };
  double t = 1;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(enough ? 10 : 0);
  do {
    capture->sendComplete(t += 0.1);
    spin(0.1);
  } while (std::chrono::steady_clock::now() < giveUp && !(enough && enough(picture())));
  spin(0.4);
  capture->sendComplete(t + 0.1);
  EXPECT_TRUE(waitUntil([&] { return !picture().isNull(); }));
  engine.stop();
  // The preview's camera runs at the small preset, not at a take's size.
  if (id == "cam") {
    EXPECT_EQ(cameras->wantedSizes(),
              std::vector<platform::CameraSize>{platform::previewCameraSize});
  }
  const std::scoped_lock guard(lock);
  return last;
}

TEST(DesktopPreviewEngine, ShowsTheCameraInItsBubbleUnlessHiddenOrGone) {
  const QImage plain = previewPicture(std::nullopt);
  ASSERT_FALSE(plain.isNull());
  EXPECT_NE(previewPicture("cam", {}, [&](const QImage& last) { return last != plain; }), plain);
  WebcamStyle hidden;
  hidden.hidden = true;
  EXPECT_EQ(previewPicture("cam", hidden), plain);
  EXPECT_EQ(previewPicture("unplugged"), plain);
}

}  // namespace
}  // namespace brimlet::testing
