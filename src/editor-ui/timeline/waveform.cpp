#include "editor-ui/timeline/waveform.h"

#include <algorithm>

namespace brimlet {

std::vector<QRectF> Waveform::bars(const QRectF& rect) const {
  std::vector<QRectF> result;
  if (peaks.empty()) return result;
  const double slot = rect.width() / double(peaks.size());
  const double barWidth = std::max(0.5, 0.7 * slot);
  result.reserve(peaks.size());
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const double height = std::max(1.0, rect.height() * double(peaks[i]));
    result.emplace_back(rect.left() + double(i) * slot, rect.center().y() - height / 2, barWidth,
                        height);
  }
  return result;
}

QPainterPath Waveform::path(const QRectF& rect) const {
  QPainterPath path;
  for (const QRectF& bar : bars(rect)) path.addRect(bar);
  return path;
}

}  // namespace brimlet
