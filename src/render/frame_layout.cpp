#include "render/frame_layout.h"

#include <algorithm>
#include <cmath>

#include "render/recording_checks.h"
#include "render/render_settings.h"

namespace brimlet {

FrameLayout::FrameLayout(const RenderSettings& settings, QSizeF sourceSize) {
  const double sw = sourceSize.width();
  const double sh = sourceSize.height();
  if (!(sw > 0) || !(sh > 0) || !std::isfinite(sw) || !std::isfinite(sh)) {
    throw InvalidRecordingError("the screen video must have a positive size");
  }
  const auto w = static_cast<double>(settings.outputWidth);
  const auto h = static_cast<double>(settings.outputHeight);
  canvas = QRectF(0, 0, w, h);

  const double base = std::min(16 * h / 9, w);
  const double m = base * settings.padding;
  const double heightScale = (h - 2 * m) / sh;
  const double s = settings.fillsHeight ? heightScale : std::min(heightScale, (w - 2 * m) / sw);
  screenScale = s;
  screenRect = QRectF(std::round((w - s * sw) / 2), std::round((h - s * sh) / 2),
                      std::round(s * sw), std::round(s * sh));

  const double left = std::min(canvas.left(), screenRect.left() - m);
  const double right = std::max(canvas.right(), screenRect.right() + m);
  // QRectF's top() is the smaller y, the bottom edge of the canvas here.
  const double minY = std::min(canvas.top(), screenRect.top());
  const double maxY = std::max(canvas.bottom(), screenRect.bottom());
  world = QRectF(left, minY, right - left, maxY - minY);

  visibleSize = QSizeF(std::min(w / s, sw), std::min(h / s, sh));
  margin = m / s;
}

}  // namespace brimlet
