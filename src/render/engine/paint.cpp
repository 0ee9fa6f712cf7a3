#include "render/engine/paint.h"

#include "render/engine/blur.h"
#include "render/engine/color_space.h"
#include "render/engine/parallel.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace brimlet::engine {
namespace {

constexpr int kGradientSteps = 4096;

// The pixels of a gradient at kGradientSteps + 1 evenly spaced positions from 0 to 1.
std::vector<std::uint32_t> gradientTable(Color from, Color to, Mixing mixing) {
  std::vector<std::uint32_t> table(kGradientSteps + 1);
  const auto channels = [&](Color c) {
    const double a = std::clamp(c.a, 0.0, 1.0);
    std::array<double, 4> v{std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0),
                            std::clamp(c.b, 0.0, 1.0), a};
    for (int i = 0; i < 3; ++i) {
      if (mixing == Mixing::linearLight) {
        v[i] = v[i] <= 0.04045 ? v[i] / 12.92 : std::pow((v[i] + 0.055) / 1.055, 2.4);
      }
      v[i] *= a;
    }
    return v;
  };
  const auto p = channels(from), q = channels(to);
  for (int s = 0; s <= kGradientSteps; ++s) {
    const double t = static_cast<double>(s) / kGradientSteps;
    std::array<double, 4> v;
    for (int i = 0; i < 4; ++i) v[i] = p[i] + (q[i] - p[i]) * t;
    Pixel out;
    const double alpha = v[3];
    out.a = static_cast<std::uint8_t>(std::lround(alpha * 255));
    std::uint8_t* rgb[3] = {&out.r, &out.g, &out.b};
    for (int i = 0; i < 3; ++i) {
      double straight = alpha > 0 ? std::clamp(v[i] / alpha, 0.0, 1.0) : 0.0;
      if (mixing == Mixing::linearLight) {
        straight =
            straight <= 0.0031308 ? straight * 12.92 : 1.055 * std::pow(straight, 1 / 2.4) - 0.055;
      }
      *rgb[i] = static_cast<std::uint8_t>(std::lround(straight * out.a));
    }
    std::memcpy(&table[s], &out, 4);
  }
  return table;
}

// Fills `area` with the table entry of position(pixel centre), a value clamped to 0 to 1.
void fillGradient(Image& target, QRect area, const std::vector<std::uint32_t>& table,
                  const std::function<double(double, double)>& position) {
  area &= target.rect();
  if (area.isEmpty()) return;
  std::uint8_t* bits = target.mutableBits();
  const qsizetype stride = target.bytesPerLine();
  parallelFor(area.height(), 16, [&](int begin, int end) {
    for (int r = begin; r < end; ++r) {
      const int y = area.top() + r;
      auto* out = reinterpret_cast<std::uint32_t*>(bits + y * stride);
      for (int x = area.left(); x <= area.right(); ++x) {
        const double t = std::clamp(position(x + 0.5, y + 0.5), 0.0, 1.0);
        out[x] = table[static_cast<std::size_t>(std::lround(t * kGradientSteps))];
      }
    }
  });
}

}  // namespace

void linearGradient(Image& target, QRect area, QPointF start, Color startColor, QPointF end,
                    Color endColor, Mixing mixing) {
  const QPointF d = end - start;
  const double length2 = QPointF::dotProduct(d, d);
  const auto table = gradientTable(startColor, endColor, mixing);
  fillGradient(target, area, table, [&](double x, double y) {
    if (!(length2 > 0)) return 0.0;
    return ((x - start.x()) * d.x() + (y - start.y()) * d.y()) / length2;
  });
}

void radialGradient(Image& target, QRect area, QPointF center, double innerRadius, Color innerColor,
                    double outerRadius, Color outerColor, Mixing mixing) {
  const auto table = gradientTable(innerColor, outerColor, mixing);
  const double span = outerRadius - innerRadius;
  fillGradient(target, area, table, [&](double x, double y) {
    const double distance = std::hypot(x - center.x(), y - center.y());
    if (!(std::abs(span) > 0)) return distance >= innerRadius ? 1.0 : 0.0;
    return (distance - innerRadius) / span;
  });
}

Mask pathMask(const QPainterPath& path, QRect area) {
  Mask mask(area.size());
  if (mask.isNull()) return mask;
  QPainter painter(&mask.qimage());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.translate(-area.topLeft());
  painter.fillPath(path, QColor(255, 255, 255, 255));
  return mask;
}

Mask roundedRectMask(QRectF rect, double radius, QRect area) {
  QPainterPath path;
  const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
  if (r > 0) {
    path.addRoundedRect(rect, r, r);
  } else {
    path.addRect(rect);
  }
  return pathMask(path, area);
}

Image shadow(const QPainterPath& shape, Color color, double sigma, QPointF offset, QRect area) {
  if (area.isEmpty()) return {};
  const int margin = blurMargin(sigma);
  const QRect grown = area.adjusted(-margin, -margin, margin, margin);
  const Mask coverage = gaussianBlur(pathMask(shape.translated(offset), grown), sigma);
  const Pixel p = premultiplied(color);
  Image result(area.size());
  for (int y = 0; y < area.height(); ++y) {
    const std::uint8_t* m = coverage.row(y + margin) + margin;
    std::uint8_t* d = result.mutableRow(y);
    for (int x = 0; x < area.width(); ++x) {
      const std::uint32_t k = m[x];
      d[x * 4] = static_cast<std::uint8_t>(srgb::div255(p.r * k));
      d[x * 4 + 1] = static_cast<std::uint8_t>(srgb::div255(p.g * k));
      d[x * 4 + 2] = static_cast<std::uint8_t>(srgb::div255(p.b * k));
      d[x * 4 + 3] = static_cast<std::uint8_t>(srgb::div255(p.a * k));
    }
  }
  return result;
}

}  // namespace brimlet::engine
