// The colours derived from the desktop's palette.
#include "ui/palette_colors.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

QPalette paletteOf(QColor window, QColor text, QColor highlight) {
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Highlight, highlight);
  return palette;
}

TEST(AccentTextColor, ReadsOnTheWindowInEveryTheme) {
  const struct {
    const char* theme;
    QPalette palette;
  } cases[] = {
      // A desktop's dark blue selection on its dark grey window: 2.2:1 as it is.
      {"dark, dark accent",
       paletteOf(QColor(0x35, 0x35, 0x35), Qt::white, QColor(0x15, 0x53, 0x9e))},
      {"dark, light accent",
       paletteOf(QColor(0x2a, 0x2e, 0x32), Qt::white, QColor(0x3d, 0xae, 0xe9))},
      {"light, light accent",
       paletteOf(QColor(0xfa, 0xfa, 0xfa), Qt::black, QColor(0x3d, 0xae, 0xe9))},
      {"light, dark accent",
       paletteOf(QColor(0xef, 0xef, 0xef), Qt::black, QColor(0x30, 0x8c, 0xc6))},
      {"black window", paletteOf(Qt::black, Qt::white, QColor(0, 0, 0x80))},
  };
  for (const auto& c : cases) {
    const QColor accent = accentTextColor(c.palette);
    EXPECT_GE(contrastRatio(accent, c.palette.color(QPalette::Window)), 4.5) << c.theme;
    // Still the accent's hue.
    EXPECT_NEAR(accent.hslHueF(), accentColor(c.palette).hslHueF(), 0.02) << c.theme;
  }
  // An accent that reads already stays as it is.
  const QPalette readable = paletteOf(Qt::white, Qt::black, QColor(0, 0x40, 0x90));
  EXPECT_EQ(accentTextColor(readable).rgb(), QColor(0, 0x40, 0x90).rgb());
}

TEST(GroupedCardColor, FieldsAndCheckBoxesStandOutOfTheCard) {
  const struct {
    const char* theme;
    QColor window, text, base;
  } cases[] = {
      {"Adwaita dark", QColor(0x35, 0x35, 0x35), Qt::white, QColor(0x2d, 0x2d, 0x2d)},
      {"Breeze dark", QColor(0x2a, 0x2e, 0x32), QColor(0xfc, 0xfc, 0xfc), QColor(0x1b, 0x1e, 0x20)},
      {"Fusion dark", QColor(0x26, 0x26, 0x28), QColor(0xea, 0xea, 0xea), QColor(0x26, 0x26, 0x28)},
  };
  for (const auto& c : cases) {
    QPalette palette = paletteOf(c.window, c.text, Qt::blue);
    palette.setColor(QPalette::Base, c.base);
    EXPECT_GE(contrastRatio(groupedCardColor(palette), c.base), 1.25) << c.theme;
  }
  // In the light the card is the base colour, the white of fields.
  QPalette light = paletteOf(QColor(0xef, 0xef, 0xef), Qt::black, Qt::blue);
  light.setColor(QPalette::Base, Qt::white);
  EXPECT_EQ(groupedCardColor(light), QColor(Qt::white));
}

TEST(ContrastRatio, RunsFromOneToTwentyOne) {
  EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21, 1e-6);
  EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21, 1e-6);
  EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1, 1e-6);
}

}  // namespace
}  // namespace brimlet
