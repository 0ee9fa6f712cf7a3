#include "ui/desktop_font.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace brimlet {

namespace {

constexpr double describedPoints = 13;

}  // namespace

QFont desktopFont(double points, QFont::Weight weight) {
  QFont font = desktopFont(QGuiApplication::font(), points);
  font.setWeight(weight);
  return font;
}

QFont desktopFont(const QFont& base, double points) {
  const QFont desktop = QGuiApplication::font();
  QFont font = base;
  const double factor = points / describedPoints;
  if (desktop.pointSizeF() > 0) {
    font.setPointSizeF(desktop.pointSizeF() * factor);
  } else {
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(desktop.pixelSize() * factor))));
  }
  return font;
}

double textScale() {
  // A 13 pixel font of the desktop's family, as the descriptions measure.
  QFont reference = QGuiApplication::font();
  reference.setPixelSize(static_cast<int>(describedPoints));
  const double described = QFontMetricsF(reference).height();
  const double desktop = QFontMetricsF(QGuiApplication::font()).height();
  return described > 0 ? std::max(1.0, desktop / described) : 1.0;
}

int textRoom(int pixels) { return static_cast<int>(std::lround(pixels * textScale())); }

int textWidth(const QFont& font, const QString& text) {
  return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

}  // namespace brimlet
