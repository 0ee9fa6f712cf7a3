#include "ui/palette_colors.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

namespace {

double luminance(const QColor& color) {
  auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
         0.0722 * linear(color.blueF());
}

}  // namespace

bool isDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightnessF() <
         palette.color(QPalette::WindowText).lightnessF();
}

QColor groupedCardColor(const QPalette& palette) {
  if (!isDarkPalette(palette)) return palette.color(QPalette::Base);
  // A share of the text colour over the window: a fixed step up however
  // dark the window is.
  const QColor window = palette.color(QPalette::Window);
  const QColor text = palette.color(QPalette::WindowText);
  constexpr double share = 0.09;
  const auto mix = [&](double under, double over) { return under + (over - under) * share; };
  return QColor::fromRgbF(static_cast<float>(mix(window.redF(), text.redF())),
                          static_cast<float>(mix(window.greenF(), text.greenF())),
                          static_cast<float>(mix(window.blueF(), text.blueF())));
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

double contrastRatio(const QColor& a, const QColor& b) {
  const double first = luminance(a);
  const double second = luminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor accentTextColor(const QPalette& palette) {
  constexpr double readable = 4.5;
  const QColor background = palette.color(QPalette::Window);
  QColor color = accentColor(palette).toHsl();
  color.setAlpha(255);
  const bool dark = isDarkPalette(palette);
  // Lightness steps keep the hue; at white or black the contrast is the
  // most the background allows.
  for (int step = 0; step < 100 && contrastRatio(color, background) < readable; ++step) {
    const double lightness = std::clamp(color.lightnessF() + (dark ? 0.02 : -0.02), 0.0, 1.0);
    color.setHslF(color.hslHueF(), color.hslSaturationF(), lightness);
  }
  return color.toRgb();
}

}  // namespace brimlet
