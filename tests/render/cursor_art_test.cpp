#include "render/cursor_art.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using engine::Pixel;

CursorStyle styleOf(CursorStyle::Kind kind, std::optional<RGBColor> color = std::nullopt) {
  CursorStyle style;
  style.kind = kind;
  style.color = color;
  return style;
}

// A pixel inside the arrow's fill and one on its outline, left of the tip's edge.
constexpr int kFillX = 36, kFillY = 105;
constexpr int kOutlineX = 6, kOutlineY = 112;

TEST(CursorArtTest, RecordedKindHasNoShapeWhateverItsColour) {
  EXPECT_FALSE(CursorArt::shape(styleOf(CursorStyle::Kind::recorded)));
  EXPECT_FALSE(CursorArt::shape(styleOf(CursorStyle::Kind::recorded, RGBColor(1, 0, 0))));
}

TEST(CursorArtTest, PolygonCursorsAre154By256WithTheTipAsHotSpot) {
  for (auto kind : {CursorStyle::Kind::arrow, CursorStyle::Kind::windowsArrow}) {
    const auto shape = CursorArt::shape(styleOf(kind));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->image.width(), 154);
    EXPECT_EQ(shape->image.height(), 256);
    EXPECT_EQ(shape->hotSpot, QPointF(12.8, 12.8));
    EXPECT_DOUBLE_EQ(shape->points, 24.444444444444443);
    // The tip's own pixel is covered by the outline; the corner opposite it is empty.
    EXPECT_GT(shape->image.pixel(12, 12).a, 200);
    EXPECT_EQ(shape->image.pixel(150, 2).a, 0);
  }
}

TEST(CursorArtTest, DefaultColoursAndOutlineContrast) {
  struct Case {
    CursorStyle::Kind kind;
    std::optional<RGBColor> color;
    Pixel fill;
    Pixel outline;
  };
  const Pixel black{0, 0, 0, 255}, white{255, 255, 255, 255};
  // Luminance exactly 0.5 gets a white outline; just above it a black one.
  const double grey = 0.5;
  const std::vector<Case> cases{
      {CursorStyle::Kind::arrow, std::nullopt, black, white},
      {CursorStyle::Kind::windowsArrow, std::nullopt, white, black},
      {CursorStyle::Kind::arrow, RGBColor(grey, grey, grey), Pixel{128, 128, 128, 255}, white},
      {CursorStyle::Kind::arrow, RGBColor(0.51, 0.51, 0.51), Pixel{130, 130, 130, 255}, black},
      {CursorStyle::Kind::windowsArrow, RGBColor(1, 0, 0), Pixel{255, 0, 0, 255}, white},
  };
  for (const Case& c : cases) {
    const auto shape = CursorArt::shape(styleOf(c.kind, c.color));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->image.pixel(kFillX, kFillY), c.fill);
    EXPECT_EQ(shape->image.pixel(kOutlineX, kOutlineY), c.outline);
  }
}

TEST(CursorArtTest, CircleCursorKeepsItsAlphaAndWhiteRing) {
  for (auto color : {std::optional<RGBColor>(), std::optional<RGBColor>(RGBColor(0, 0, 1))}) {
    const auto shape = CursorArt::shape(styleOf(CursorStyle::Kind::circle, color));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->image.size(), QSize(256, 256));
    EXPECT_EQ(shape->hotSpot, QPointF(128, 128));
    EXPECT_EQ(shape->points, 18);
    const Pixel centre = shape->image.pixel(128, 128);
    EXPECT_EQ(centre.a, 191);
    const RGBColor fill = color.value_or(parseHexColor("#FF9F0A"));
    EXPECT_NEAR(centre.r, fill.red * 191, 1.5);
    EXPECT_NEAR(centre.g, fill.green * 191, 1.5);
    EXPECT_NEAR(centre.b, fill.blue * 191, 1.5);
    // The ring: 15.36 pixels of white at alpha 0.9 around the disc.
    EXPECT_EQ(shape->image.pixel(128, 7), (Pixel{230, 230, 230, 230}));
    EXPECT_EQ(shape->image.pixel(1, 1).a, 0);
  }
}

TEST(CursorArtTest, DiscWithoutInsetIsOnePlainDisc) {
  const auto disc = CursorArt::disc(RGBColor(1, 1, 1), 0.25, 0);
  ASSERT_TRUE(disc);
  EXPECT_EQ(disc->pixel(128, 128), (Pixel{64, 64, 64, 64}));
  EXPECT_EQ(disc->pixel(128, 3), (Pixel{64, 64, 64, 64}));
  EXPECT_EQ(disc->pixel(2, 2).a, 0);
}

TEST(CursorArtTest, RingIsOpaqueAtItsEdgeAndEmptyInside) {
  const auto ring = CursorArt::ring(RGBColor(0, 0, 1));
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->size(), QSize(256, 256));
  EXPECT_EQ(ring->pixel(128, 8), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(ring->pixel(250, 128), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(ring->pixel(128, 128).a, 0);
  EXPECT_EQ(ring->pixel(128, 30).a, 0);
  EXPECT_EQ(ring->pixel(3, 3).a, 0);
}

}  // namespace
}  // namespace brimlet
