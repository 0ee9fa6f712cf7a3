#include "render/camera_transform.h"

#include <gtest/gtest.h>

#include "render/render_settings.h"
#include "render_test_support.h"

namespace brimlet {
namespace {

using testing_support::expectNear;

CameraSample at(QPointF center, double scale) { return CameraSample{center, scale, {}, 0}; }

TEST(CameraTransform, NoZoomInsideTheBackgroundIsTheIdentity) {
  // A 16:9 screen in 16:9 with padding: the screen is smaller than the canvas
  // and the world is the canvas.
  const FrameLayout layout(RenderSettings::forFormat(OutputFormat::wide, true), QSizeF(1920, 1080));
  ASSERT_EQ(layout.world, layout.canvas);
  for (const QPointF center : {QPointF(0, 0), QPointF(1920, 1080), QPointF(300, 900)}) {
    for (double scale : {1.0, 0.5, 0.0}) {
      EXPECT_TRUE(cameraTransform(layout, at(center, scale)).isIdentity());
    }
  }
}

TEST(CameraTransform, FullZoomStaysInsideTheScreen) {
  const FrameLayout layout(RenderSettings::forFormat(OutputFormat::wide, true), QSizeF(1920, 1080));
  // The screen rectangle is (239, 134, 1442, 811); zoom 2 is past the zoom at
  // which it covers the canvas, so the view stays 2 pixels inside it.
  ASSERT_EQ(layout.screenRect, QRectF(239, 134, 1442, 811));
  const QTransform corner = cameraTransform(layout, at({0, 0}, 2));
  EXPECT_EQ(corner.m11(), 2);
  EXPECT_EQ(corner.m22(), 2);
  // The view's centre is limited to x 721…1199 and y 406…673.
  expectNear(corner.map(QPointF(721, 673)), {960, 540});
  // The inset screen's top-left corner is the canvas's top-left corner.
  expectNear(corner.map(QPointF(241, 943)), {0, 1080});

  const QTransform middle = cameraTransform(layout, at({960, 540}, 2));
  expectNear(middle.map(sourceToCanvas(layout, {960, 540})), {960, 540});
}

TEST(CameraTransform, LimitsBlendWithTheZoomAndEmptyRangesUseTheMiddle) {
  FrameLayout layout;
  layout.canvas = QRectF(0, 0, 1000, 500);
  layout.screenRect = QRectF(100, 50, 800, 400);  // covers the canvas at zoom 1.25
  layout.screenScale = 1;
  layout.world = QRectF(-50, 0, 1100, 500);
  // Zoom 1.125 is half way to 1.25. Half view: 444.44 x 222.22. The screen's
  // ranges are empty (the view is wider than the inset screen), so they are
  // its middle (500, 250); the world's are 394.44…605.56 and 222.22…277.78.
  const QTransform transform = cameraTransform(layout, at({0, 0}, 1.125));
  const double hw = 1000 / 2.25;
  const double hh = 500 / 2.25;
  const double lowerX = (-50 + hw + 500) / 2;
  const double upperY = (500 - hh + 250) / 2;
  // The centre (0, 0) of the source is at (100, 450) on the canvas, left of
  // the lower x limit and above the upper y limit.
  expectNear(transform.map(QPointF(lowerX, upperY)), {500, 250});
  EXPECT_EQ(transform.m11(), 1.125);

  // At zoom 3 the view fits inside the inset screen and keeps to it.
  expectNear(cameraTransform(layout, at({0, 0}, 3)).map(QPointF(102 + 1000.0 / 6, 448 - 500.0 / 6)),
             {500, 250});
}

TEST(CameraTransform, SourcePointsOnTheCanvas) {
  const FrameLayout layout(RenderSettings::forFormat(OutputFormat::wide, true), QSizeF(2880, 1800));
  // (311, 134, 1298, 811) at 0.45067 pixels per source pixel, y flipped.
  expectNear(sourceToCanvas(layout, {0, 0}), {311, 945});
  expectNear(sourceToCanvas(layout, {2880, 1800}),
             {311 + 2880 * layout.screenScale, 945 - 1800 * layout.screenScale});
}

}  // namespace
}  // namespace brimlet
