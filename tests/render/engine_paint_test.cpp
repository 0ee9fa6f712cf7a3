#include "engine_test_support.h"
#include "render/engine/paint.h"

#include <gtest/gtest.h>

namespace brimlet::engine {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

TEST(EnginePaint, LinearGradientHitsItsColoursAtTheEnds) {
  struct Case {
    Mixing mixing;
    std::uint8_t middle;  // of each channel at the half-way row
  };
  for (const Case& c : {Case{Mixing::linearLight, 188}, Case{Mixing::srgb, 128}}) {
    // Pixel centres of rows 0 and 10 lie on the ends; rows beyond keep the end colours.
    Image image(3, 13);
    linearGradient(image, QRect(0, 1, 3, 12), QPointF(0, 1.5), kRed, QPointF(0, 11.5), kBlue,
                   c.mixing);
    EXPECT_EQ(image.pixel(1, 0), Pixel{});  // outside the area
    EXPECT_EQ(image.pixel(1, 1), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(image.pixel(1, 11), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(image.pixel(1, 12), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(image.pixel(2, 6), (Pixel{c.middle, 0, c.middle, 255}));
    EXPECT_GT(image.pixel(0, 4).r, image.pixel(0, 5).r);
  }
  // Alpha mixes as premultiplied colour in both spaces.
  Image fade(1, 3);
  linearGradient(fade, fade.rect(), QPointF(0, 0.5), Color{1, 1, 1, 0}, QPointF(0, 2.5),
                 Color{1, 1, 1, 1});
  EXPECT_EQ(fade.pixel(0, 0), Pixel{});
  EXPECT_EQ(fade.pixel(0, 1), (Pixel{128, 128, 128, 128}));
}

TEST(EnginePaint, RadialGradientRunsBetweenItsRadii) {
  Image image(30, 30);
  radialGradient(image, image.rect(), QPointF(10.5, 10.5), 2, kRed, 8, kBlue, Mixing::srgb);
  EXPECT_EQ(image.pixel(10, 10), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(image.pixel(11, 10), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(image.pixel(15, 10), (Pixel{128, 0, 128, 255}));
  EXPECT_EQ(image.pixel(18, 10), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(image.pixel(29, 29), (Pixel{0, 0, 255, 255}));
}

TEST(EnginePaint, PathMasksCoverEdgePixelsByTheirArea) {
  QPainterPath path;
  path.addRect(QRectF(2.5, 1, 5, 3));
  const Mask mask = pathMask(path, QRect(0, 0, 10, 5));
  EXPECT_EQ(mask.value(1, 2), 0);
  EXPECT_NEAR(mask.value(2, 2), 128, 3);
  EXPECT_EQ(mask.value(3, 2), 255);
  EXPECT_EQ(mask.value(6, 2), 255);
  EXPECT_NEAR(mask.value(7, 2), 128, 3);
  EXPECT_EQ(mask.value(8, 2), 0);
  EXPECT_EQ(mask.value(4, 0), 0);
  EXPECT_EQ(mask.value(4, 3), 255);
  EXPECT_EQ(mask.value(4, 4), 0);
  // The area's corner is the mask's origin.
  const Mask moved = pathMask(path, QRect(3, 1, 4, 3));
  EXPECT_EQ(moved.size(), QSize(4, 3));
  EXPECT_EQ(moved.value(0, 0), 255);
  EXPECT_TRUE(pathMask(path, QRect()).isNull());
}

TEST(EnginePaint, RoundedRectMaskCutsTheCorners) {
  const Mask mask = roundedRectMask(QRectF(0, 0, 40, 30), 10, QRect(0, 0, 40, 30));
  EXPECT_EQ(mask.value(0, 0), 0);
  EXPECT_EQ(mask.value(1, 1), 0);
  EXPECT_EQ(mask.value(39, 29), 0);
  EXPECT_EQ(mask.value(0, 15), 255);
  EXPECT_EQ(mask.value(20, 0), 255);
  EXPECT_EQ(mask.value(5, 5), 255);  // inside the corner's circle
  // A radius beyond half the shorter side makes a stadium, not a larger rounding.
  const Mask stadium = roundedRectMask(QRectF(0, 0, 40, 30), 100, QRect(0, 0, 40, 30));
  EXPECT_EQ(stadium.value(20, 0), 255);
  EXPECT_GT(stadium.value(0, 15), 240);
  EXPECT_EQ(stadium.value(2, 2), 0);
}

TEST(EnginePaint, ShadowIsTheBlurredShapeMoved) {
  QPainterPath square;
  square.addRect(QRectF(20, 20, 10, 10));
  const Image s = shadow(square, Color{0, 0, 0, 0.5}, 3, QPointF(0, 5), QRect(0, 0, 50, 60));
  double sum = 0, sumY = 0, sumX = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const Pixel p = s.pixel(x, y);
      ASSERT_EQ(p.r, 0);
      sum += p.a;
      sumX += p.a * (x + 0.5);
      sumY += p.a * (y + 0.5);
    }
  }
  EXPECT_NEAR(sum, 100 * 128, 100 * 128 * 0.01);
  EXPECT_NEAR(sumX / sum, 25, 0.05);
  EXPECT_NEAR(sumY / sum, 30, 0.05);
  EXPECT_GT(s.pixel(25, 37).a, 0);  // spread below the moved square
  EXPECT_LT(s.pixel(25, 37).a, 64);
  // Only what falls into the area is kept, including the spread of parts outside it.
  const Image part = shadow(square, Color{0, 0, 0, 1}, 3, QPointF(0, 5), QRect(31, 25, 5, 10));
  EXPECT_EQ(part.size(), QSize(5, 10));
  EXPECT_GT(part.pixel(0, 5).a, 0);
  EXPECT_NEAR(part.pixel(0, 5).a, 2 * s.pixel(31, 30).a, 2);
}

}  // namespace
}  // namespace brimlet::engine
