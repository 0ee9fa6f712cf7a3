#include "render/keystroke_overlay.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <cmath>
#include <string>

namespace brimlet {
namespace {

RenderSettings output(std::int64_t width, std::int64_t height) {
  RenderSettings settings;
  settings.outputWidth = width;
  settings.outputHeight = height;
  return settings;
}

KeystrokeStyle styleOf(double fontSize = 44, double spacing = 72) {
  KeystrokeStyle style;
  style.fontSize = fontSize;
  style.spacing = spacing;
  return style;
}

TEST(KeystrokeOverlayTest, SizesScaleWithTheShorterSideAndAreLimited) {
  struct Case {
    std::int64_t width, height;
    double fontSize, spacing;
    double expectedFont, expectedSpacing;
  };
  const std::vector<Case> cases{
      {1920, 1080, 44, 72, 44, 72}, {1920, 1080, 10, 300, 16, 240}, {1080, 1920, 44, -5, 44, 0},
      {800, 450, 44, 72, 18, 30},   {1920, 1080, 120, 72, 96, 72},
  };
  for (const Case& c : cases) {
    const KeystrokeOverlay overlay(styleOf(c.fontSize, c.spacing), output(c.width, c.height));
    EXPECT_EQ(overlay.fontSize, c.expectedFont);
    EXPECT_EQ(overlay.spacing, c.expectedSpacing);
    EXPECT_EQ(overlay.font.pixelSize(), c.expectedFont);
    EXPECT_EQ(overlay.canvas, QSizeF(c.width, c.height));
  }
}

TEST(KeystrokeOverlayTest, MissingFamilyFallsBackToTheSemiboldSystemFont) {
  KeystrokeStyle style = styleOf();
  style.font = "No Such Family 12345";
  const KeystrokeOverlay overlay(style, output(1920, 1080));
  EXPECT_EQ(overlay.font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  EXPECT_EQ(overlay.font.weight(), QFont::DemiBold);
  EXPECT_EQ(overlay.font.pixelSize(), 44);

  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  style.font = families.front().toStdString();
  const KeystrokeOverlay named(style, output(1920, 1080));
  EXPECT_EQ(named.font.family(), families.front());
}

TEST(KeystrokeOverlayTest, PillIsTheTextWithItsPadding) {
  const KeystrokeOverlay overlay(styleOf(), output(1920, 1080));
  const QFontMetricsF metrics(overlay.font);
  const double h = std::ceil(metrics.ascent() + metrics.descent() + 2 * 0.32 * 44);
  const auto empty = overlay.makeGlyph("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), QSize(49, static_cast<int>(h)));  // ceil(2 × 0.55 × 44)

  const auto text = overlay.makeGlyph("⌘C");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->width(),
            static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("⌘C")) + 48.4)));
  EXPECT_EQ(text->height(), static_cast<int>(h));
}

TEST(KeystrokeOverlayTest, BackgroundOpacityZeroDrawsOnlyTheText) {
  KeystrokeStyle style = styleOf();
  style.textColor = RGBColor(1, 1, 1);
  style.background = RGBColor(0, 0, 1);
  const KeystrokeOverlay withBackground(style, output(1920, 1080));
  style.backgroundOpacity = 0;
  const KeystrokeOverlay textOnly(style, output(1920, 1080));

  const auto a = withBackground.makeGlyph("W");
  const auto b = textOnly.makeGlyph("W");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), b->size());
  // Inside the padding: the background colour at 0.8, or nothing at all.
  const int y = a->height() / 2;
  EXPECT_EQ(a->pixel(10, y), (engine::Pixel{0, 0, 204, 204}));
  EXPECT_EQ(b->pixel(10, y).a, 0);
  // The rounded corner leaves the very corner empty.
  EXPECT_EQ(a->pixel(0, 0).a, 0);
  // Somewhere the white text is drawn in both.
  const auto hasWhite = [](const engine::Image& image) {
    for (int yy = 0; yy < image.height(); ++yy) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, yy).r > 200) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(hasWhite(*a));
  EXPECT_TRUE(hasWhite(*b));
}

TEST(KeystrokeOverlayTest, PlacesThePillAtEachPosition) {
  using P = KeystrokeStyle::Position;
  const auto pill = KeystrokeOverlay(styleOf(), output(1920, 1080)).makeGlyph("A");
  ASSERT_TRUE(pill);
  const int w = pill->width(), h = pill->height();
  const int cx = static_cast<int>(std::round((1920.0 - w) / 2));
  const int cy = 1080 - static_cast<int>(std::round((1080.0 - h) / 2)) - h;
  struct Case {
    P position;
    QPoint at;  // raster coordinates
  };
  const std::vector<Case> cases{
      {P::topLeft, {72, 72}},
      {P::top, {cx, 72}},
      {P::topRight, {1920 - 72 - w, 72}},
      {P::left, {72, cy}},
      {P::center, {cx, cy}},
      {P::right, {1920 - 72 - w, cy}},
      {P::bottomLeft, {72, 1080 - 72 - h}},
      {P::bottom, {cx, 1080 - 72 - h}},
      {P::bottomRight, {1920 - 72 - w, 1080 - 72 - h}},
  };
  for (const Case& c : cases) {
    KeystrokeStyle style = styleOf();
    style.position = c.position;
    const KeystrokeOverlay overlay(style, output(1920, 1080));
    const auto placed = overlay.image("A", 1);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->at, c.at) << static_cast<int>(c.position);
    EXPECT_EQ(placed->image.size(), QSize(w, h));
  }
}

TEST(KeystrokeOverlayTest, OpacityBelowOneFadesTheCachedPillWithoutChangingIt) {
  const KeystrokeOverlay overlay(styleOf(), output(1920, 1080));
  const auto full = overlay.image("Tab", 1);
  const auto half = overlay.image("Tab", 0.5);
  ASSERT_TRUE(full && half);
  EXPECT_EQ(full->image, *overlay.cachedGlyph("Tab"));
  const int y = full->image.height() / 2;
  EXPECT_EQ(half->image.pixel(10, y).a, (full->image.pixel(10, y).a + 1) / 2);
  EXPECT_EQ(overlay.image("Tab", 1)->image, full->image);
}

TEST(KeystrokeOverlayTest, CacheIsEmptiedBeforeStoringBeyond401Pills) {
  const KeystrokeOverlay overlay(styleOf(16), output(320, 180));
  for (int i = 0; i < 401; ++i) ASSERT_TRUE(overlay.cachedGlyph(std::to_string(i)));
  EXPECT_EQ(overlay.cachedCount(), 401u);
  ASSERT_TRUE(overlay.cachedGlyph("0"));  // a hit stores nothing
  EXPECT_EQ(overlay.cachedCount(), 401u);
  ASSERT_TRUE(overlay.cachedGlyph("new"));
  EXPECT_EQ(overlay.cachedCount(), 1u);
}

}  // namespace
}  // namespace brimlet
