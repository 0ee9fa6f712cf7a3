#include "platform/screen/scaled_picture.h"

#include <QPainter>
#include <algorithm>

namespace brimlet::platform {

void drawScaledPicture(const QImage& source, QImage& target,
                       const ScreenStreamConfiguration& configuration) {
  const int width = target.width();
  const int height = target.height();
  target.fill(Qt::black);
  QRectF area(0, 0, source.width(), source.height());
  if (configuration.scalesToFit) {
    area = QRectF(0, 0, width, height);
    if (configuration.preservesAspectRatio) {
      const double scale = std::min(static_cast<double>(width) / source.width(),
                                    static_cast<double>(height) / source.height());
      const QSizeF size(source.width() * scale, source.height() * scale);
      area = QRectF(QPointF((width - size.width()) / 2, (height - size.height()) / 2), size);
    }
  }
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(area, source);
}

void checkStreamRequest(const ContentFilter& filter,
                        const ScreenStreamConfiguration& configuration) {
  if (configuration.width <= 0 || configuration.height <= 0 || configuration.queueDepth <= 0) {
    throw CaptureError(CaptureError::Case::failed, CaptureError::Step::badSize);
  }
  if (filter.style == ContentFilter::Style::none) {
    throw CaptureError(CaptureError::Case::failed, CaptureError::Step::nothingChosen);
  }
}

}  // namespace brimlet::platform
