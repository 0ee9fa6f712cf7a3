#include "editor-ui/timeline/time_ruler.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QSizeF>
#include <algorithm>
#include <array>
#include <cmath>

#include "ui/desktop_font.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {
constexpr std::array<double, 11> kSteps{0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600};
constexpr double kLabelSpacing = 64;
}  // namespace

double TimeRuler::tickStep(double width, double duration) {
  if (!(width > 0) || !(duration > 0)) return 1;
  for (const double step : kSteps) {
    if (width / duration * step >= kLabelSpacing) return step;
  }
  return kSteps.back();
}

QString TimeRuler::tickLabel(double t) {
  const double whole = std::floor(t);
  const auto s = static_cast<long long>(whole);
  QString text = QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
  if (t - whole > 0.01) text += QStringLiteral(".5");
  return text;
}

std::vector<TimeRuler::Tick> TimeRuler::ticks(double width, double duration, double step) {
  std::vector<Tick> result;
  if (!(duration > 0) || !(step > 0)) return result;
  const double minor = step >= 10 ? step / 5 : step / 2;
  const double last = duration + 0.0001;
  // A running sum, as the ticks are drawn: the labelled ones are told by their nearness to a
  // multiple of the step, which absorbs the sum's rounding.
  for (double t = 0; t <= last; t += minor) {
    const double steps = t / step;
    const bool major = std::abs(std::round(steps) - steps) < 0.001;
    result.push_back({t, t / duration * width, major});
  }
  return result;
}

void TimeRuler::drawTicks(QPainter& painter, const QSizeF& size, double width, double duration,
                          double step, const QPalette& palette) {
  if (!(duration > 0)) return;
  QColor major = secondaryTextColor(palette);
  QColor minor = major;
  major.setAlphaF(major.alphaF() * 0.8F);
  minor.setAlphaF(minor.alphaF() * 0.4F);
  QFont font = painter.font();
  font = desktopFont(font, 10);
  font.setStyleHint(QFont::SansSerif);
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  painter.setPen(Qt::NoPen);
  for (const Tick& tick : ticks(width, duration, step)) {
    const double height = tick.major ? 6 : 3;
    painter.fillRect(QRectF(tick.x, size.height() - height, 1, height), tick.major ? major : minor);
  }
  painter.setPen(secondaryTextColor(palette));
  for (const Tick& tick : ticks(width, duration, step)) {
    if (!tick.major) continue;
    const QString label = tickLabel(tick.t);
    const double labelWidth = metrics.horizontalAdvance(label);
    const double x = std::min(size.width() - labelWidth, tick.x + 3);
    painter.drawText(QPointF(x, metrics.ascent()), label);
  }
}

}  // namespace brimlet
