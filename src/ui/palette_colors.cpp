#include "ui/palette_colors.h"

namespace brimlet {

bool isDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightnessF() <
         palette.color(QPalette::WindowText).lightnessF();
}

QColor separatorColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(isDarkPalette(palette) ? 0.2F : 0.15F);
  return color;
}

QColor secondaryTextColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(0.55F);
  return color;
}

QColor systemRedColor(const QPalette& palette) {
  return isDarkPalette(palette) ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor systemOrangeColor(const QPalette& palette) {
  return isDarkPalette(palette) ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

QColor accentColor(const QPalette& palette) { return palette.color(QPalette::Highlight); }

}  // namespace brimlet
