#include "engine_test_support.h"
#include "render/engine/blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace brimlet::engine {
namespace {

using testing::gray;
using testing::imageOf;
using testing::total;

// An opaque white square of `side` pixels centred in a transparent square image.
Image squareIn(int size, int side) {
  const int lo = (size - side) / 2;
  return imageOf(size, size, [=](int x, int y) {
    return x >= lo && x < lo + side && y >= lo && y < lo + side ? gray(255) : Pixel{};
  });
}

// The variance of the alpha along x around the image's middle column.
double varianceAlongX(const Image& image) {
  const double middle = (image.width() - 1) / 2.0;
  double sum = 0, weighted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const double a = image.pixel(x, y).a;
      sum += a;
      weighted += a * (x - middle) * (x - middle);
    }
  }
  return weighted / sum;
}

TEST(EngineBlur, GaussianKeepsTheAlphaAndSpreadsBySigma) {
  for (double sigma : {1.5, 3.0, 6.0, 12.0}) {
    const Image square = squareIn(151, 11);
    const Image blurred = gaussianBlur(square, sigma);
    EXPECT_NEAR(total(blurred, 3), total(square, 3), total(square, 3) * 0.005) << sigma;
    // A square of 11 pixels has the variance (11^2 - 1) / 12 = 10; the blur adds sigma^2.
    EXPECT_NEAR(varianceAlongX(blurred), 10 + sigma * sigma, (10 + sigma * sigma) * 0.05) << sigma;
    EXPECT_TRUE(testing::validPremultiplied(blurred));
    // Symmetric about the middle.
    EXPECT_EQ(blurred.pixel(75 - 9, 75), blurred.pixel(75 + 9, 75)) << sigma;
    EXPECT_EQ(blurred.pixel(75, 75 - 9), blurred.pixel(75 - 9, 75)) << sigma;
  }
}

TEST(EngineBlur, EdgesReadAsTransparentOrContinued) {
  const Image flat = imageOf(100, 80, [](int, int) { return Pixel{10, 100, 200, 255}; });
  for (double sigma : {2.0, 8.0}) {
    const Image clamped = gaussianBlur(flat, sigma, Edge::clamp);
    EXPECT_EQ(clamped, flat) << sigma;
    const Image transparent = gaussianBlur(flat, sigma, Edge::transparent);
    EXPECT_LT(transparent.pixel(0, 0).a, 100) << sigma;
    EXPECT_EQ(transparent.pixel(50, 40), (Pixel{10, 100, 200, 255})) << sigma;
  }
  EXPECT_EQ(gaussianBlur(flat, 0), flat);
}

TEST(EngineBlur, MaskBlurMatchesTheAlphaOfTheImageBlur) {
  const Image square = squareIn(61, 9);
  const Mask blurred = gaussianBlur(alphaMask(square), 4);
  EXPECT_EQ(blurred, alphaMask(gaussianBlur(square, 4)));
}

TEST(EngineBlur, MotionBlurSmearsAlongItsAngleOnly) {
  const Image dot = squareIn(101, 5);  // pixels 48 to 52
  struct Case {
    double angle;
    int dx, dy;  // a unit step along the blur, in whole pixels
  };
  for (const Case& c : {Case{0, 1, 0}, Case{std::numbers::pi / 2, 0, 1},
                        Case{std::numbers::pi / 4, 1, 1}, Case{-std::numbers::pi / 4, 1, -1}}) {
    const Image blurred = motionBlur(dot, 20, c.angle, Edge::transparent);
    EXPECT_NEAR(total(blurred, 3), total(dot, 3), total(dot, 3) * 0.01) << c.angle;
    const int reach = c.dx && c.dy ? 12 : 16;
    EXPECT_GT(blurred.pixel(50 + c.dx * reach, 50 + c.dy * reach).a, 0) << c.angle;
    EXPECT_GT(blurred.pixel(50 - c.dx * reach, 50 - c.dy * reach).a, 0) << c.angle;
    // Across the blur nothing moves beyond the dot and the bilinear pixel.
    EXPECT_EQ(blurred.pixel(50 - c.dy * 6, 50 + c.dx * 6).a, 0) << c.angle;
    EXPECT_EQ(blurred.pixel(50 + c.dx * 25 + c.dy * 2, 50 + c.dy * 25).a, 0) << c.angle;
  }
  // Horizontally the 5 pixels spread evenly over the 40 of the line.
  const Image level = motionBlur(dot, 20, 0, Edge::transparent);
  for (int x = 40; x <= 60; ++x) EXPECT_NEAR(level.pixel(x, 50).a, 255.0 * 5 / 40, 5) << x;
  const Image flat = imageOf(30, 20, [](int, int) { return gray(90); });
  EXPECT_EQ(motionBlur(flat, 7.5, 0.3), flat);
  EXPECT_EQ(motionBlur(flat, 1e9, 0.3), flat);  // a line far longer than the image
}

TEST(EngineBlur, ZoomBlurSmearsTowardsTheCentreByDistance) {
  // A 3 x 3 dot 70 pixels right of the centre of a 201 x 201 image, whose farthest corner is
  // 142 pixels away: an amount of 20 smears it over about 10 pixels along x.
  Image image(201, 201);
  for (int y = 99; y <= 101; ++y) {
    for (int x = 169; x <= 171; ++x) image.setPixel(x, y, gray(255));
  }
  image.setPixel(100, 100, gray(255));  // at the centre: stays put
  const Image blurred = zoomBlur(image, QPointF(100.5, 100.5), 20, Edge::transparent);
  // Zooming copies changes their area a little, so the total is only about kept.
  EXPECT_NEAR(total(blurred, 3), total(image, 3), total(image, 3) * 0.03);
  EXPECT_GT(blurred.pixel(165, 100).a, 0);
  EXPECT_GT(blurred.pixel(175, 100).a, 0);
  EXPECT_EQ(blurred.pixel(160, 100).a, 0);
  EXPECT_EQ(blurred.pixel(170, 104).a, 0);
  EXPECT_GT(blurred.pixel(100, 100).a, 200);
  const Image flat = imageOf(30, 20, [](int, int) { return gray(90); });
  EXPECT_EQ(zoomBlur(flat, QPointF(3, 4), 12), flat);
  EXPECT_EQ(zoomBlur(flat, QPointF(-5e5, 4), 1e9), flat);
}

}  // namespace
}  // namespace brimlet::engine
