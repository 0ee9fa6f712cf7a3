#include "ui/symbols.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QSvgRenderer>
#include <cstdlib>
#include <set>
#include <string>

#include "ui/settings_page.h"

namespace brimlet {
namespace {

TEST(Symbols, EveryNameHasOneEntryAndADrawingOfOurOwn) {
  std::set<std::string> names;
  std::string_view previous;
  for (const SymbolInfo& entry : allSymbols()) {
    EXPECT_LT(previous, entry.name) << "table not sorted at " << entry.name;
    previous = entry.name;
    names.insert(std::string(entry.name));
    EXPECT_EQ(findSymbol(entry.name), &entry);
    QSvgRenderer svg(symbolResource(entry.name));
    EXPECT_TRUE(svg.isValid()) << entry.name;
    EXPECT_FALSE(symbolIcon(entry.name).isNull()) << entry.name;
  }
  // And no drawing without an entry.
  symbolIcon("plus");  // registers the resources
  const QStringList files = QDir(":/symbols").entryList(QDir::Files);
  EXPECT_EQ(files.size(), qsizetype(names.size()));
  for (const QString& file : files) {
    EXPECT_TRUE(names.contains(file.chopped(4).toStdString())) << file.toStdString();
  }
  EXPECT_EQ(findSymbol("record.circle.filled"), nullptr);
  EXPECT_TRUE(symbolIcon("no.such.symbol").isNull());
  EXPECT_TRUE(symbolIcon("no.such.symbol", Qt::red).isNull());
  for (SettingsPage page : allEnumCases<SettingsPage>()) {
    EXPECT_NE(findSymbol(settingsPageSymbol(page)), nullptr) << enumName(page);
  }
}

// The share of the picture's pixels that are covered, and whether every
// covered pixel has the colour `color`.
struct Coverage {
  double covered = 0;
  bool allInColor = true;
};

Coverage coverageOf(const QImage& picture, const QColor& color) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  Coverage result;
  int covered = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() < 128) continue;
      ++covered;
      if (std::abs(pixel.red() - color.red()) > 2 || std::abs(pixel.green() - color.green()) > 2 ||
          std::abs(pixel.blue() - color.blue()) > 2) {
        result.allInColor = false;
      }
    }
  }
  result.covered = double(covered) / (image.width() * image.height());
  return result;
}

TEST(Symbols, OursAreDrawnInTheColourAskedForAtAnySize) {
  const QColor orange(255, 149, 0);
  for (const SymbolInfo& entry : allSymbols()) {
    const QImage picture = symbolIcon(entry.name, orange).pixmap(QSize(32, 32)).toImage();
    ASSERT_EQ(picture.size(), QSize(32, 32)) << entry.name;
    const Coverage coverage = coverageOf(picture, orange);
    EXPECT_TRUE(coverage.allInColor) << entry.name;
    // Something is drawn, and not a filled square.
    EXPECT_GT(coverage.covered, 0.04) << entry.name;
    EXPECT_LT(coverage.covered, 0.8) << entry.name;
  }
  // Twice the pixels on a display of scale 2.
  const QPixmap sharp = symbolIcon("trash", orange).pixmap(QSize(16, 16), 2.0);
  EXPECT_EQ(sharp.size(), QSize(32, 32));
  EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
  // The whole symbol, not its top-left corner drawn twice as large.
  const QImage plain = symbolIcon("trash", orange).pixmap(QSize(32, 32)).toImage();
  const QImage sharpImage = sharp.toImage();
  int differing = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (std::abs(sharpImage.pixelColor(x, y).alpha() - plain.pixelColor(x, y).alpha()) > 64) {
        ++differing;
      }
    }
  }
  EXPECT_LT(differing, 16);
  // Disabled at half strength.
  const QImage disabled =
      symbolIcon("stop.fill", orange).pixmap(QSize(24, 24), QIcon::Disabled).toImage();
  EXPECT_NEAR(disabled.pixelColor(12, 12).alphaF(), 0.5, 0.02);
}

TEST(Symbols, TheApplicationIconIsOurs) {
  const QIcon icon = brimletIcon();
  ASSERT_FALSE(icon.isNull());
  const QImage picture = icon.pixmap(QSize(64, 64)).toImage();
  EXPECT_EQ(picture.size(), QSize(64, 64));
  EXPECT_GT(picture.pixelColor(32, 32).alpha(), 200);
  EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);  // rounded corners
}

}  // namespace
}  // namespace brimlet
