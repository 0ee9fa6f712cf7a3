#include "render/webcam_bubble.h"

#include <gtest/gtest.h>

#include "render/engine/image.h"

namespace brimlet {
namespace {

using engine::Pixel;

RenderSettings settingsOf(std::int64_t width, std::int64_t height, double shadowOpacity = 0) {
  RenderSettings settings;
  settings.outputWidth = width;
  settings.outputHeight = height;
  settings.shadowOpacity = shadowOpacity;
  return settings;
}

WebcamStyle styleOf(WebcamStyle::Shape shape, WebcamStyle::Corner corner, double size = 0.25,
                    double cornerRadius = 0.05) {
  WebcamStyle style;
  style.shape = shape;
  style.corner = corner;
  style.size = size;
  style.cornerRadius = cornerRadius;
  return style;
}

// The output pixel at raster (x, y) of a placed image; transparent outside it.
Pixel at(const PlacedImage& placed, int x, int y) {
  const QPoint p = QPoint(x, y) - placed.at;
  if (!placed.image.rect().contains(p)) return {};
  return placed.image.pixel(p.x(), p.y());
}

TEST(WebcamBubbleTest, HiddenLookGivesNoBubble) {
  WebcamStyle style;
  style.hidden = true;
  EXPECT_FALSE(WebcamBubble::make(style, settingsOf(1920, 1080)));
}

TEST(WebcamBubbleTest, SquarePlacesAndSizes) {
  using C = WebcamStyle::Corner;
  struct Case {
    std::int64_t width, height;
    C corner;
    double size;
    QRectF rect;
  };
  const std::vector<Case> cases{
      {1920, 1080, C::bottomRight, 0.25, {1614, 36, 270, 270}},
      {1920, 1080, C::topLeft, 0.25, {36, 774, 270, 270}},
      {1920, 1080, C::topRight, 0.05, {1776, 936, 108, 108}},
      {1920, 1080, C::bottomLeft, 0.8, {36, 36, 540, 540}},
      // The margin scales with the shorter side: 36 × 450 / 1080 = 15; 112.5 rounds up.
      {800, 450, C::bottomRight, 0.25, {672, 15, 113, 113}},
  };
  for (const Case& c : cases) {
    const auto bubble = WebcamBubble::make(styleOf(WebcamStyle::Shape::circle, c.corner, c.size),
                                           settingsOf(c.width, c.height));
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->rect, c.rect);
    EXPECT_EQ(bubble->rasterRect, QRect(c.rect.x(), c.height - c.rect.y() - c.rect.height(),
                                        c.rect.width(), c.rect.height()));
  }
}

TEST(WebcamBubbleTest, ShapesCoverTheirCorners) {
  using S = WebcamStyle::Shape;
  struct Case {
    S shape;
    double cornerRadius;
    bool cornerCovered;
  };
  // A circle ignores the corner radius; a rounded square of radius 0 has sharp corners and one
  // above 0.5 is a circle.
  const std::vector<Case> cases{{S::circle, 0, false},
                                {S::roundedSquare, 0, true},
                                {S::roundedSquare, 0.05, false},
                                {S::roundedSquare, 2, false},
                                {S::squircle, 0, false}};
  for (const Case& c : cases) {
    const auto bubble =
        WebcamBubble::make(styleOf(c.shape, WebcamStyle::Corner::bottomRight, 0.25, c.cornerRadius),
                           settingsOf(1920, 1080));
    ASSERT_TRUE(bubble);
    ASSERT_EQ(bubble->mask.size(), QSize(270, 270));
    EXPECT_EQ(bubble->mask.value(135, 135), 255);
    EXPECT_EQ(bubble->mask.value(135, 1), 255);
    EXPECT_EQ(bubble->mask.value(1, 1) == 255, c.cornerCovered) << static_cast<int>(c.shape);
  }
  // The squircle reaches further into the corner than the circle.
  const auto circle = WebcamBubble::make(styleOf(S::circle, WebcamStyle::Corner::bottomRight),
                                         settingsOf(1920, 1080));
  const auto squircle = WebcamBubble::make(styleOf(S::squircle, WebcamStyle::Corner::bottomRight),
                                           settingsOf(1920, 1080));
  EXPECT_EQ(circle->mask.value(30, 30), 0);
  EXPECT_EQ(squircle->mask.value(30, 30), 255);
}

TEST(WebcamBubbleTest, PortraitPictureFillsByWidthCutEquallyAtTopAndBottom) {
  // Green, red and blue bands: the middle half is exactly what a square shows.
  engine::Image camera(100, 200);
  engine::fill(camera, QRect(0, 0, 100, 50), engine::Color{0, 1, 0});
  engine::fill(camera, QRect(0, 50, 100, 100), engine::Color{1, 0, 0});
  engine::fill(camera, QRect(0, 150, 100, 50), engine::Color{0, 0, 1});
  for (bool highQuality : {true, false}) {
    RenderSettings settings = settingsOf(1920, 1080);
    settings.highQualityScaling = highQuality;
    const auto bubble = WebcamBubble::make(
        styleOf(WebcamStyle::Shape::roundedSquare, WebcamStyle::Corner::bottomRight, 0.25, 0),
        settings);
    ASSERT_TRUE(bubble);
    const PlacedImage placed = bubble->render(camera);
    const QRect r = bubble->rasterRect;
    // A few pixels in from the edges, past the filter's reach into the neighbouring bands.
    const Pixel red{255, 0, 0, 255};
    EXPECT_EQ(at(placed, r.center().x(), r.top() + 4), red);
    EXPECT_EQ(at(placed, r.center().x(), r.bottom() - 4), red);
    EXPECT_EQ(at(placed, r.left(), r.center().y()), red);
    EXPECT_EQ(at(placed, r.right(), r.center().y()), red);
    // The bands' borders lie right on the square's top and bottom edges.
    EXPECT_GT(at(placed, r.center().x(), r.top()).g, 0);
    EXPECT_GT(at(placed, r.center().x(), r.bottom()).b, 0);
    // Outside the square nothing is drawn when the look casts no shadow.
    EXPECT_EQ(at(placed, r.left() - 1, r.top()).a, 0);
    EXPECT_EQ(at(placed, r.right() + 1, r.bottom() + 1).a, 0);
  }
}

TEST(WebcamBubbleTest, OutsideTheCircleOnlyTheShadowShows) {
  engine::Image camera = engine::solid(QSize(640, 480), engine::Color{1, 1, 1});
  const auto bubble =
      WebcamBubble::make(styleOf(WebcamStyle::Shape::circle, WebcamStyle::Corner::bottomRight),
                         settingsOf(1920, 1080, 0.45));
  ASSERT_TRUE(bubble);
  const PlacedImage placed = bubble->render(camera);
  const QRect r = bubble->rasterRect;
  EXPECT_EQ(at(placed, r.center().x(), r.center().y()), (Pixel{255, 255, 255, 255}));
  // The square's top corner lies outside the circle and above the shifted shadow's core.
  const Pixel corner = at(placed, r.left() + 2, r.top() + 2);
  EXPECT_EQ(corner.r, 0);
  EXPECT_LT(corner.a, 60);
  // Below the circle the shadow is dark.
  const Pixel below = at(placed, r.center().x(), r.bottom() + 8);
  EXPECT_EQ(below.r, 0);
  EXPECT_GT(below.a, 40);
  EXPECT_EQ(at(placed, r.center().x(), r.bottom() + 200).a, 0);
}

TEST(WebcamBubbleTest, SuperellipseMaskRefusesEmptySizes) {
  EXPECT_FALSE(WebcamBubble::shapeMask(QSizeF(0, 10), 5));
  EXPECT_FALSE(WebcamBubble::shapeMask(QSizeF(10, -1), 5));
  const auto mask = WebcamBubble::shapeMask(QSizeF(99.5, 40.2), 5);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->size(), QSize(100, 40));
}

}  // namespace
}  // namespace brimlet
