#include "render/frame_compositor.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>

#include "compositor_test_support.h"
#include "engine_test_support.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using namespace compositor_testing;
using engine::Pixel;

const Pixel kGreen{0, 128, 0, 255};

FrameCompositor compositorWith(const RenderSettings& settings,
                               std::shared_ptr<const CursorImages> cursors = nullptr) {
  return FrameCompositor(settings, smallMeta(), std::move(cursors));
}

engine::Image plainFrame(const FrameCompositor& compositor, const engine::Image& screen,
                         const CameraSample& camera = restingCamera()) {
  return compositor.render(screen, std::nullopt, {}, std::nullopt, camera, 1);
}

TEST(FrameCompositorTest, ScreenSitsInItsRoundedRectangleOnTheBackground) {
  const FrameCompositor compositor = compositorWith(smallSettings());
  ASSERT_EQ(compositor.layout().screenRect, QRectF(200, 80, 400, 290));
  const engine::Image source = patternedSource();
  const engine::Image frame = plainFrame(compositor, source);
  ASSERT_EQ(frame.size(), QSize(800, 450));

  for (QPoint p : {QPoint(0, 0), QPoint(799, 0), QPoint(0, 449), QPoint(799, 449)}) {
    EXPECT_LE(difference(frame.pixel(p.x(), p.y()), kGreen), 1) << p.x() << "," << p.y();
  }
  // Away from the rounded corners the screen is the source, pixel for pixel.
  const QRect r = kScreenRaster;
  for (int y = 0; y < r.height(); ++y) {
    for (int x = 0; x < r.width(); ++x) {
      const bool nearCorner = (x < 11 || x >= r.width() - 11) && (y < 11 || y >= r.height() - 11);
      if (nearCorner) continue;
      ASSERT_EQ(frame.pixel(r.x() + x, r.y() + y), source.pixel(x, y)) << x << "," << y;
    }
  }
  // Just inside each rounded corner the background shows; just outside the rectangle too.
  for (QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
    EXPECT_LE(difference(frame.pixel(p.x(), p.y()), kGreen), 1);
  }
  EXPECT_LE(difference(frame.pixel(r.left() + 1, r.top() + 1), kGreen), 1);
  EXPECT_EQ(frame.pixel(r.left() - 1, r.center().y()), kGreen);
}

TEST(FrameCompositorTest, BackgroundFills) {
  const QRect rect(0, 0, 40, 30);
  const RGBColor top(1, 0, 0), bottom(0, 0, 1);
  const engine::Image gradient =
      FrameCompositor::makeBackground(FrameStyle::Fill::gradient(top, bottom), std::nullopt, rect);
  ASSERT_EQ(gradient.size(), QSize(40, 30));
  EXPECT_GT(gradient.pixel(5, 0).r, 240);
  EXPECT_LT(gradient.pixel(5, 0).b, 40);  // mixed in linear light over the pixel's height
  EXPECT_GT(gradient.pixel(5, 29).b, 240);
  EXPECT_LT(gradient.pixel(5, 29).r, 40);
  EXPECT_EQ(gradient.pixel(0, 10), gradient.pixel(39, 10));

  EXPECT_EQ(
      FrameCompositor::makeBackground(FrameStyle::Fill::none(), std::nullopt, rect).pixel(3, 3),
      (Pixel{0, 0, 0, 255}));

  // An image that cannot be used falls back to the first gradient preset.
  const engine::Image preset =
      FrameCompositor::makeBackground(FrameStyle::Fill(), std::nullopt, rect);
  testing::TempDir dir;
  for (const auto& [file, folder] :
       std::vector<std::pair<std::string, std::optional<std::filesystem::path>>>{
           {"missing.png", dir.path()}, {"bg.png", std::nullopt}, {"../bg.png", dir.path()}}) {
    EXPECT_EQ(FrameCompositor::makeBackground(FrameStyle::Fill::image(file), folder, rect), preset)
        << file;
  }
  testing::writeFile(dir.path() / "broken.png", "not a picture");
  EXPECT_EQ(
      FrameCompositor::makeBackground(FrameStyle::Fill::image("broken.png"), dir.path(), rect),
      preset);

  // A picture covers the rectangle, centred, its excess cut off: a 20 x 10 picture, left half red
  // and right half blue, scaled by 3 onto 40 x 30 loses 10 pixels on either side.
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(Qt::red);
  for (int y = 0; y < 10; ++y) {
    for (int x = 10; x < 20; ++x) picture.setPixel(x, y, qRgb(0, 0, 255));
  }
  ASSERT_TRUE(picture.save(QString::fromStdString((dir.path() / "bg.png").string())));
  const engine::Image image =
      FrameCompositor::makeBackground(FrameStyle::Fill::image("bg.png"), dir.path(), rect);
  EXPECT_EQ(image.pixel(2, 15), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(image.pixel(37, 15), (Pixel{0, 0, 255, 255}));
  EXPECT_GT(image.pixel(19, 15).r, 0);
  EXPECT_GT(image.pixel(20, 15).b, 0);
}

TEST(FrameCompositorTest, ShadowFallsBelowTheScreen) {
  RenderSettings settings = smallSettings();
  settings.shadowOpacity = 0.8;
  const engine::Image frame = plainFrame(compositorWith(settings), patternedSource());
  const QRect r = kScreenRaster;
  const Pixel below = frame.pixel(r.center().x(), r.bottom() + 3);
  const Pixel above = frame.pixel(r.center().x(), r.top() - 3);
  EXPECT_LT(below.g, 100);
  EXPECT_LT(below.g, above.g);
  EXPECT_EQ(frame.pixel(r.center().x(), 449), kGreen);
}

TEST(FrameCompositorTest, EffectSizes) {
  RenderSettings settings = smallSettings();
  settings.cursorStyle.ripple = true;
  settings.cursorStyle.highlight = true;
  settings.cursorScale = 2;
  const FrameCompositor compositor = compositorWith(settings);
  const double u = 2;  // one point per source pixel, one pixel per source pixel, scale 2
  EXPECT_DOUBLE_EQ(compositor.cursorUnit(), u);

  struct RippleCase {
    double progress;
    std::optional<double> diameter;
    double opacity;
  };
  const std::vector<RippleCase> ripples{{0, 8 * u, 0.9},
                                        {0.5, (1 - 0.125) * 30 * u + 8 * u, 0.45},
                                        {1, std::nullopt, 0},
                                        {-0.1, std::nullopt, 0}};
  for (const RippleCase& c : ripples) {
    const auto sprites = compositor.rippleSprites({{QPointF(50, 40), c.progress}});
    ASSERT_EQ(sprites.size(), c.diameter ? 1u : 0u);
    if (!c.diameter) continue;
    EXPECT_NEAR(sprites[0].rect.width(), *c.diameter, 1e-9);
    // Centred on the click's canvas point (200 + 50, 80 + 290 - 40).
    EXPECT_EQ(sprites[0].rect.center(), QPointF(250, 330));
    EXPECT_NEAR(sprites[0].opacity, c.opacity, 1e-12);
  }

  EXPECT_FALSE(compositor.pressHighlight(restingCamera({50, 40}, 0.01), 1));
  const auto highlight = compositor.pressHighlight(restingCamera({50, 40}, 1), 0.5);
  ASSERT_TRUE(highlight);
  EXPECT_DOUBLE_EQ(highlight->rect.width(), 30 * u);
  EXPECT_EQ(highlight->rect.center(), QPointF(250, 330));
  EXPECT_DOUBLE_EQ(highlight->opacity, 0.5);
}

TEST(FrameCompositorTest, CursorPlacesItsHotSpotOnThePointer) {
  auto cursors = std::make_shared<CursorImages>();
  CursorImageInfo info{3, "cursor-3.png", 4, 6, 32, 32};
  (*cursors)[3] = CursorImage{engine::solid(QSize(64, 64), {1, 1, 1, 1}), info};
  RenderSettings settings = smallSettings();
  settings.cursorScale = 1;
  const FrameCompositor recorded = compositorWith(settings, cursors);
  const CameraSample pressed = restingCamera({50, 40}, 1);
  const QPointF pointer(250, 330);

  // A 64-pixel picture shown 32 points wide, shrunk by the pressed scale.
  for (std::int64_t id : {3, 99}) {
    const auto sprite = recorded.drawCursor(id, pressed);
    ASSERT_TRUE(sprite);
    const double s = 0.82 * 32.0 / 64.0;
    EXPECT_NEAR(sprite->rect.width(), 64 * s, 1e-9);
    // The hot spot (8, 12) image pixels from the top-left lies on the pointer; y runs upwards.
    EXPECT_NEAR(sprite->rect.left() + 8 * s, pointer.x(), 1e-9);
    EXPECT_NEAR(sprite->rect.bottom() - 12 * s, pointer.y(), 1e-9);
  }
  EXPECT_FALSE(recorded.drawCursor(std::nullopt, pressed));
  EXPECT_FALSE(compositorWith(settings).drawCursor(3, pressed));

  settings.cursorStyle.kind = CursorStyle::Kind::arrow;
  const FrameCompositor drawn = compositorWith(settings);
  const auto arrow = drawn.drawCursor(std::nullopt, restingCamera({50, 40}));
  ASSERT_TRUE(arrow);
  const double s = (220.0 / 9.0) / 256;
  EXPECT_NEAR(arrow->rect.height(), 256 * s, 1e-9);
  EXPECT_NEAR(arrow->rect.left() + 12.8 * s, pointer.x(), 1e-9);
  EXPECT_NEAR(arrow->rect.bottom() - 12.8 * s, pointer.y(), 1e-9);
}

TEST(FrameCompositorTest, CursorLayersFollowTheLook) {
  RenderSettings settings = smallSettings();
  settings.cursorStyle.kind = CursorStyle::Kind::circle;
  settings.cursorStyle.ripple = true;
  settings.cursorStyle.highlight = true;
  const engine::Image source = patternedSource();
  const std::vector<ClickRipple> ripple{{QPointF(300, 200), 0}};
  const CameraSample camera = restingCamera({50, 40}, 1);

  const FrameCompositor compositor = compositorWith(settings);
  // No ripples and cursor opacity 0 leave no cursor layer at all.
  const engine::Image bare =
      compositor.render(source, std::nullopt, {}, std::nullopt, restingCamera({50, 40}, 0), 0);
  EXPECT_EQ(bare, plainFrame(compositorWith(smallSettings()), source));
  const QPoint pointer(250, 120), click(500, 280);

  const engine::Image full =
      compositor.render(source, std::nullopt, ripple, std::nullopt, camera, 1);
  EXPECT_NE(full.pixel(pointer.x(), pointer.y()), bare.pixel(pointer.x(), pointer.y()));
  // The ring is 8 × 1.8 pixels wide: its edge changes, its middle and beyond do not.
  EXPECT_NE(full.pixel(click.x(), click.y() - 6), bare.pixel(click.x(), click.y() - 6));
  EXPECT_EQ(full.pixel(click.x(), click.y()), bare.pixel(click.x(), click.y()));
  EXPECT_EQ(full.pixel(click.x(), click.y() - 10), bare.pixel(click.x(), click.y() - 10));

  // Opacity 0: no cursor and an invisible highlight, but the ripple stays.
  const engine::Image hidden =
      compositor.render(source, std::nullopt, ripple, std::nullopt, camera, 0);
  EXPECT_EQ(hidden.pixel(pointer.x(), pointer.y()), bare.pixel(pointer.x(), pointer.y()));
  EXPECT_EQ(changedArea(bare, hidden),
            changedArea(bare, compositor.render(source, std::nullopt, ripple, std::nullopt,
                                                restingCamera({50, 40}, 0), 0)));
  EXPECT_TRUE(changedArea(bare, hidden).contains(click.x(), click.y() - 6));

  // Hiding the cursor drops every cursor layer.
  settings.hidesCursor = true;
  const FrameCompositor hiding = compositorWith(settings);
  EXPECT_EQ(hiding.render(source, 0, ripple, std::nullopt, camera, 1), bare);
}

// Pointer positions come from the recorded events: far outside the output, beyond what an int
// holds, or not a number at all, they draw nothing.
TEST(FrameCompositorTest, PointerFarOffTheOutputDrawsNothing) {
  RenderSettings settings = smallSettings();
  settings.cursorStyle.kind = CursorStyle::Kind::arrow;
  settings.cursorStyle.ripple = true;
  settings.cursorStyle.highlight = true;
  settings.motionBlur = 1;
  const FrameCompositor compositor = compositorWith(settings);
  const engine::Image source = patternedSource();
  const engine::Image bare = plainFrame(compositorWith(smallSettings()), source);
  const double inf = std::numeric_limits<double>::infinity();
  for (const double far : {1e300, -1e300, 3e9, -3e9, inf, -inf, std::nan("")}) {
    for (const QPointF pointer : {QPointF(far, 100), QPointF(100, far), QPointF(far, far)}) {
      SCOPED_TRACE(::testing::Message() << pointer.x() << ", " << pointer.y());
      const std::vector<ClickRipple> ripple{{pointer, 0.2}};
      EXPECT_EQ(compositor.render(source, std::nullopt, ripple, restingCamera(pointer, 1),
                                  restingCamera(pointer, 1), 1),
                bare);
    }
  }
}

TEST(FrameCompositorTest, ZoomedCameraShowsTheSourceEnlarged) {
  const FrameCompositor compositor = compositorWith(smallSettings());
  // Four quadrants of flat colours.
  engine::Image source(kSourceWidth, kSourceHeight);
  engine::fill(source, QRect(0, 0, 200, 145), engine::Color{1, 0, 0});
  engine::fill(source, QRect(200, 0, 200, 145), engine::Color{0, 0, 1});
  engine::fill(source, QRect(0, 145, 200, 145), engine::Color{1, 1, 0});
  engine::fill(source, QRect(200, 145, 200, 145), engine::Color{1, 1, 1});
  CameraSample camera = restingCamera();
  camera.scale = 2;
  camera.center = QPointF(200, 145);
  const engine::Image frame = plainFrame(compositor, source, camera);
  // The screen fills the output (2 × 400 ≥ 800, 2 × 290 ≥ 450), split at its middle.
  EXPECT_EQ(frame.pixel(10, 10), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(frame.pixel(790, 10), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(frame.pixel(10, 440), (Pixel{255, 255, 0, 255}));
  EXPECT_EQ(frame.pixel(790, 440), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(frame.pixel(398, 223), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(frame.pixel(401, 226), (Pixel{255, 255, 255, 255}));
}

TEST(FrameCompositorTest, CameraBlurs) {
  RenderSettings settings = smallSettings();
  settings.motionBlur = 1;
  const FrameCompositor compositor = compositorWith(settings);
  EXPECT_DOUBLE_EQ(compositor.blurCap(), 450.0 / 1080 * 20);

  CameraSample still = restingCamera();
  still.scale = 2;
  EXPECT_FALSE(compositor.cameraBlur(still, still).any());

  CameraSample zoomed = still;
  zoomed.scale = 2.2;
  const CameraBlur zoom = compositor.cameraBlur(still, zoomed);
  EXPECT_FALSE(zoom.motion);
  ASSERT_TRUE(zoom.zoomAmount);
  EXPECT_NEAR(*zoom.zoomAmount, std::min(compositor.blurCap(), 800 * std::log(1.1) * 0.08), 1e-9);
  EXPECT_EQ(zoom.zoomCenter, QPointF(400, 225));

  CameraSample moved = still;
  // At this zoom the screen fills the output's width exactly, so the view can only move up and
  // down. Moving down the source by 5 moves the content up by 10 output pixels.
  moved.center += QPointF(0, 5);
  const CameraBlur pan = compositor.cameraBlur(still, moved);
  ASSERT_TRUE(pan.motion);
  EXPECT_FALSE(pan.zoomAmount);
  EXPECT_NEAR(pan.motion->radius, 5, 1e-9);
  EXPECT_NEAR(pan.motion->angle, M_PI / 2, 1e-9);

  // A fast cursor under a zoom of 2 is smeared by at most half the cap before the zoom.
  CameraSample fast = still;
  fast.cursor += QPointF(300, 0);
  const auto smear = compositor.cursorMotionBlur(still, fast);
  ASSERT_TRUE(smear);
  EXPECT_DOUBLE_EQ(smear->radius, compositor.blurCap() / 2);
  EXPECT_FALSE(compositor.cursorMotionBlur(still, still));

  settings.motionBlur = 0;
  const FrameCompositor sharp = compositorWith(settings);
  EXPECT_FALSE(sharp.cameraBlur(still, moved).any());
  EXPECT_FALSE(sharp.cursorMotionBlur(still, fast));
}

TEST(FrameCompositorTest, BlurOnlyWithAPreviousSample) {
  RenderSettings settings = smallSettings();
  settings.motionBlur = 1;
  const FrameCompositor compositor = compositorWith(settings);
  const engine::Image source = patternedSource();
  CameraSample camera = restingCamera();
  camera.scale = 2;
  CameraSample earlier = camera;
  earlier.center -= QPointF(0, 20);
  const engine::Image sharp = compositor.render(source, std::nullopt, {}, std::nullopt, camera, 1);
  const engine::Image blurred = compositor.render(source, std::nullopt, {}, earlier, camera, 1);
  EXPECT_EQ(sharp, plainFrame(compositor, source, camera));
  ASSERT_EQ(blurred.size(), sharp.size());
  EXPECT_GT(engine::testing::maxDifference(sharp, blurred), 30);
  EXPECT_EQ(compositor.render(source, std::nullopt, {}, camera, camera, 1), sharp);
}

// Every format, at rest and zoomed into a corner, covers the whole output with opaque pixels:
// the layers leave no gaps where they meet.
TEST(FrameCompositorTest, EveryFormatCoversTheWholeOutput) {
  const engine::Image source = patternedSource();
  for (OutputFormat format : allEnumCases<OutputFormat>()) {
    RenderSettings settings = RenderSettings::forFormat(format, true);
    settings.applyFrameStyle(FrameStyle(), std::nullopt);
    const FrameCompositor compositor = compositorWith(settings);
    CameraSample corner = restingCamera();
    corner.scale = 2.3;
    corner.center = QPointF(3, 2);
    CameraSample wide = restingCamera();
    wide.scale = 1.05;
    wide.center = QPointF(390, 10);
    for (const CameraSample& camera : {restingCamera(), corner, wide}) {
      const engine::Image frame = plainFrame(compositor, source, camera);
      ASSERT_EQ(frame.size(), QSize(static_cast<int>(settings.outputWidth),
                                    static_cast<int>(settings.outputHeight)));
      int holes = 0;
      for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) holes += frame.pixel(x, y).a != 255 ? 1 : 0;
      }
      EXPECT_EQ(holes, 0) << enumName(format) << " at zoom " << camera.scale;
    }
  }
}

}  // namespace
}  // namespace brimlet
