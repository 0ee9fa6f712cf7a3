#include "render/keystroke_overlay.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "render/engine/composite.h"

namespace brimlet {
namespace {

double lookScale(const RenderSettings& settings) {
  return static_cast<double>(std::min(settings.outputWidth, settings.outputHeight)) / 1080;
}

QFont resolveFont(const std::optional<std::string>& family, double pixelSize) {
  QFont font;
  const QString name = family ? QString::fromStdString(*family) : QString();
  if (!name.isEmpty() && QFontDatabase::families().contains(name)) {
    font = QFont(name);
    // The nearest face of the family is used when it has no semibold one.
    font.setWeight(QFont::DemiBold);
  } else {
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(QFont::DemiBold);
  }
  // QFont refuses a size of 0, which only a tiny output reaches.
  font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
  return font;
}

QColor qcolor(const RGBColor& c, double alpha = 1) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                          static_cast<float>(c.blue), static_cast<float>(alpha));
}

}  // namespace

KeystrokeOverlay::KeystrokeOverlay(const KeystrokeStyle& style_, const RenderSettings& settings)
    : style(style_),
      canvas(static_cast<double>(settings.outputWidth), static_cast<double>(settings.outputHeight)),
      fontSize(std::round(lookScale(settings) * std::clamp(style_.fontSize, 16.0, 96.0))),
      spacing(std::round(lookScale(settings) * std::clamp(style_.spacing, 0.0, 240.0))),
      font(resolveFont(style_.font, fontSize)),
      fontDescription_(font.toString()) {}

std::optional<engine::Image> KeystrokeOverlay::makeGlyph(const std::string& text) const {
  const QString line = QString::fromStdString(text);
  QFont ownFont;
  ownFont.fromString(fontDescription_);
  const QFontMetricsF metrics(ownFont);
  const double width = metrics.horizontalAdvance(line);
  const double ascent = metrics.ascent(), descent = metrics.descent();
  const double px = 0.55 * fontSize, py = 0.32 * fontSize;
  const double w = std::ceil(width + 2 * px), h = std::ceil(ascent + descent + 2 * py);
  if (!(w > 0) || !(h > 0)) return std::nullopt;
  engine::Image pill(static_cast<int>(w), static_cast<int>(h));
  if (pill.isNull()) return std::nullopt;

  QPainter painter(&pill.qimage());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const double alpha = std::clamp(style.backgroundOpacity, 0.0, 1.0);
  if (alpha > 0) {
    const double radius = std::min(0.5 * h, 0.3 * h);
    QPainterPath background;
    background.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
    painter.fillPath(background, qcolor(style.background, alpha));
  }
  painter.setFont(ownFont);
  painter.setPen(qcolor(style.textColor));
  // The baseline lies py + descent above the pill's bottom edge.
  painter.drawText(QPointF(px, h - py - descent), line);
  painter.end();
  return pill;
}

std::optional<engine::Image> KeystrokeOverlay::cachedGlyph(const std::string& text) const {
  {
    const std::lock_guard lock(cacheLock_);
    if (auto found = cache_.find(text); found != cache_.end()) return found->second;
  }
  // Drawn outside the lock: two threads missing the same text both draw it, the later store wins.
  auto pill = makeGlyph(text);
  if (!pill) return std::nullopt;
  const std::lock_guard lock(cacheLock_);
  if (cache_.size() > cacheLimit) cache_.clear();
  cache_.insert_or_assign(text, *pill);
  return pill;
}

std::size_t KeystrokeOverlay::cachedCount() const {
  const std::lock_guard lock(cacheLock_);
  return cache_.size();
}

std::optional<PlacedImage> KeystrokeOverlay::image(const std::string& text, double opacity) const {
  auto pill = cachedGlyph(text);
  if (!pill) return std::nullopt;
  const double w = pill->width(), h = pill->height();
  const double W = canvas.width(), H = canvas.height(), s = spacing;
  using P = KeystrokeStyle::Position;
  double x = 0, y = 0;
  switch (style.position) {
    case P::topLeft:
    case P::left:
    case P::bottomLeft:
      x = s;
      break;
    case P::top:
    case P::center:
    case P::bottom:
      x = (W - w) / 2;
      break;
    case P::topRight:
    case P::right:
    case P::bottomRight:
      x = W - s - w;
      break;
  }
  switch (style.position) {
    case P::topLeft:
    case P::top:
    case P::topRight:
      y = H - s - h;
      break;
    case P::left:
    case P::center:
    case P::right:
      y = (H - h) / 2;
      break;
    case P::bottomLeft:
    case P::bottom:
    case P::bottomRight:
      y = s;
      break;
  }
  // (x, y) is the pill's bottom-left corner on the canvas, y upwards.
  const double left = std::round(x), bottom = std::round(y);
  PlacedImage placed{std::move(*pill),
                     QPoint(static_cast<int>(left), static_cast<int>(H - bottom - h))};
  if (opacity < 1) engine::fade(placed.image, opacity);
  return placed;
}

}  // namespace brimlet
