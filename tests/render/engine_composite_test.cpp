#include "engine_test_support.h"
#include "render/engine/composite.h"

#include <gtest/gtest.h>

namespace brimlet::engine {
namespace {

using testing::gray;
using testing::imageOf;

Image single(Pixel p) {
  return imageOf(1, 1, [=](int, int) { return p; });
}

TEST(EngineComposite, SourceOverIsExactOnPremultipliedPixels) {
  struct Case {
    Pixel source, target;
    double opacity;
    Pixel expected;
  };
  const Case cases[] = {
      {{64, 0, 0, 128}, {100, 50, 0, 200}, 1, {114, 25, 0, 228}},
      {{255, 255, 255, 255}, {1, 2, 3, 4}, 1, {255, 255, 255, 255}},
      {{0, 0, 0, 0}, {1, 2, 3, 4}, 1, {1, 2, 3, 4}},
      {{10, 20, 30, 40}, {0, 0, 0, 0}, 1, {10, 20, 30, 40}},
      {{200, 100, 0, 200}, {0, 0, 255, 255}, 0.5, {100, 50, 155, 255}},
      {{200, 100, 0, 200}, {0, 0, 255, 255}, 0, {0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    Image target = single(c.target);
    compositeOver(single(c.source), target, {.opacity = c.opacity, .mixing = Mixing::srgb});
    EXPECT_EQ(target.pixel(0, 0), c.expected)
        << int(c.source.a) << " over " << int(c.target.a) << " at " << c.opacity;
  }
}

TEST(EngineComposite, LinearLightMixesOnlyPartlyCoveredPixelsDifferently) {
  Image srgb = single(gray(0)), linear = single(gray(0));
  const Image halfWhite = single(gray(128, 128));
  compositeOver(halfWhite, srgb, {.mixing = Mixing::srgb});
  compositeOver(halfWhite, linear, {.mixing = Mixing::linearLight});
  EXPECT_EQ(srgb.pixel(0, 0), gray(128));
  // Half the light of white is 0.5 in linear light, 188 in sRGB.
  EXPECT_NEAR(linear.pixel(0, 0).r, 188, 1);
  EXPECT_EQ(linear.pixel(0, 0).a, 255);
  // Opaque and into empty pixels both mixings agree.
  Image a = single({}), b = single({});
  compositeOver(halfWhite, a, {.mixing = Mixing::srgb});
  compositeOver(halfWhite, b, {.mixing = Mixing::linearLight});
  EXPECT_EQ(a, b);
}

TEST(EngineComposite, PlacementAndMaskSelectPixels) {
  const Image source = imageOf(4, 4, [](int, int) { return Pixel{255, 0, 0, 255}; });
  Mask mask(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) mask.mutableRow(y)[x] = static_cast<std::uint8_t>(x * 85);
  }
  // The source at (3, 2) and the mask one pixel further right: mask column 0 lies on target
  // column 4, so target column 3 is outside the mask.
  Image target = imageOf(10, 8, [](int, int) { return Pixel{0, 0, 255, 255}; });
  compositeOver(source, target,
                {.at = {3, 2}, .mask = &mask, .maskAt = {4, 2}, .mixing = Mixing::srgb});
  EXPECT_EQ(target.pixel(3, 3), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(target.pixel(4, 3), (Pixel{0, 0, 255, 255}));   // mask 0
  EXPECT_EQ(target.pixel(5, 3), (Pixel{85, 0, 170, 255}));  // mask 85
  EXPECT_EQ(target.pixel(6, 5), (Pixel{170, 0, 85, 255}));
  EXPECT_EQ(target.pixel(6, 6), (Pixel{0, 0, 255, 255}));  // below the source
  EXPECT_EQ(target.pixel(2, 3), (Pixel{0, 0, 255, 255}));

  const Image kept = masked(source, mask, {1, 0});
  EXPECT_EQ(kept.pixel(0, 0), Pixel{});
  EXPECT_EQ(kept.pixel(1, 0), Pixel{});
  EXPECT_EQ(kept.pixel(2, 1), (Pixel{85, 0, 0, 85}));
  EXPECT_EQ(kept.pixel(3, 3), (Pixel{170, 0, 0, 170}));
}

TEST(EngineComposite, FadeScalesEveryComponent) {
  const Image source = single({200, 100, 50, 200});
  EXPECT_EQ(faded(source, 0.25).pixel(0, 0), (Pixel{50, 25, 13, 50}));
  EXPECT_EQ(faded(source, 1.5), source);
  EXPECT_EQ(faded(source, -1).pixel(0, 0), Pixel{});
}

TEST(EngineComposite, ColorMatrixWorksOnStraightColours) {
  const Pixel p{100, 60, 0, 200};  // straight (0.5, 0.3, 0, 0.784)
  struct Case {
    const char* name;
    ColorMatrix matrix;
    Pixel expected;
  };
  const Case cases[] = {
      {"identity", {}, p},
      {"alpha only", {.a = {0, 0, 0, 0.5}}, {50, 30, 0, 100}},
      {"shadow",
       {.r = {0, 0, 0, 0}, .g = {0, 0, 0, 0}, .b = {0, 0, 0, 0}, .a = {0, 0, 0, 0.5}},
       {0, 0, 0, 100}},
      {"all four",
       {.r = {0.5, 0, 0, 0}, .g = {0, 0.5, 0, 0}, .b = {0, 0, 0.5, 0}, .a = {0, 0, 0, 0.5}},
       {25, 15, 0, 100}},
      {"swap and bias",
       {.r = {0, 1, 0, 0}, .g = {1, 0, 0, 0}, .bias = {0, 0, 1, 0}},
       {60, 100, 200, 200}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colorMatrix(single(p), c.matrix).pixel(0, 0), c.expected) << c.name;
  }
  // A transparent pixel has no colour; only a bias can add one.
  EXPECT_EQ(colorMatrix(single({}), {.bias = {1, 0, 0, 0.5}}).pixel(0, 0), (Pixel{128, 0, 0, 128}));
}

}  // namespace
}  // namespace brimlet::engine
