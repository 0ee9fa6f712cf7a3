#pragma once

#include <QPainterPath>
#include <QRectF>
#include <vector>

namespace brimlet {

// One audio lane's peaks as vertical bars centred on the rectangle's middle line: a slot of
// width / n per peak, bars 0.7 of a slot (at least 0.5 pixels) wide and height × peak (at least
// 1 pixel) high, so silence draws a 1-pixel line.
struct Waveform {
  std::vector<float> peaks;

  std::vector<QRectF> bars(const QRectF& rect) const;
  QPainterPath path(const QRectF& rect) const;
};

}  // namespace brimlet
