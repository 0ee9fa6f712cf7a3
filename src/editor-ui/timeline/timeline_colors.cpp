#include "editor-ui/timeline/timeline_colors.h"

#include "ui/palette_colors.h"

namespace brimlet {

QColor systemPurpleColor(const QPalette& palette) {
  return isDarkPalette(palette) ? QColor(191, 90, 242) : QColor(175, 82, 222);
}

QColor systemGreenColor(const QPalette& palette) {
  return isDarkPalette(palette) ? QColor(48, 209, 88) : QColor(52, 199, 89);
}

QColor systemBlueColor(const QPalette& palette) {
  return isDarkPalette(palette) ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

QColor systemYellowColor(const QPalette& palette) {
  return isDarkPalette(palette) ? QColor(255, 214, 10) : QColor(255, 204, 0);
}

QColor quaternaryFillColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(isDarkPalette(palette) ? 0.1F : 0.06F);
  return color;
}

}  // namespace brimlet
