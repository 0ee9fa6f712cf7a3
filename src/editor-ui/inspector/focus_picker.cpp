#include "editor-ui/inspector/focus_picker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <exception>

#include "editor-ui/inspector/inspector_style.h"
#include "editor/preview_model.h"
#include "media/frame_converter.h"
#include "media/seekable_video_reader.h"
#include "model/recording_bundle.h"
#include "ui/hand_cursor.h"
#include "ui/hover_hint.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {

double numberOrZero(double value) { return std::isnan(value) ? 0 : value; }

// Raised to at least `low`, then lowered to at most `high`, in that order: a box larger than the
// source ends at the source's far edge.
double raisedThenLowered(double value, double low, double high) {
  return std::min(std::max(numberOrZero(value), low), high);
}

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

}  // namespace

FocusPicker::FocusPicker(PreviewModel& model, QWidget* parent, StillMaker makeStill)
    : QWidget(parent), model_(model), makeStill_(std::move(makeStill)) {
  setAccessibleName(QStringLiteral("Zoom focus"));
  hint_ = new HoverHint(this, QStringLiteral("Drag to choose where this zoom looks"));
  handCursor(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(&model_, &PreviewModel::sourceSizeChanged, this, [this] {
    updateGeometry();
    update();
  });
}

// The model may be gone already (the window's members go before its child widgets), so nothing
// here touches it; a drag left open is committed by the model's next change.
FocusPicker::~FocusPicker() { stillStop_.request_stop(); }

std::optional<QImage> FocusPicker::makeStill(const std::filesystem::path& movie, double time,
                                             std::stop_token stop) {
  try {
    std::error_code error;
    if (!std::filesystem::is_regular_file(movie, error)) return std::nullopt;
    const std::unique_ptr<media::SeekableVideoReader> reader =
        media::SeekableVideoReader::open(movie, {1, 1});
    if (reader == nullptr) return std::nullopt;
    const media::VideoPicture picture = reader->pictureAt(time, stop);
    if (stop.stop_requested() || picture.frame == nullptr) return std::nullopt;
    media::FrameConverter converter;
    QImage image = converter.toImage(*picture.frame);
    if (image.width() > stillLimit || image.height() > stillLimit) {
      return image.scaled(stillLimit, stillLimit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image.copy();  // off the converter's pool
  } catch (const std::exception&) {
    // An unreadable movie leaves the placeholder.
    return std::nullopt;
  }
}

QRectF FocusPicker::focusRect(Point focus, QSizeF visible, QSizeF source) {
  const double x =
      raisedThenLowered(focus.x - visible.width() / 2, 0, source.width() - visible.width());
  const double y =
      raisedThenLowered(focus.y - visible.height() / 2, 0, source.height() - visible.height());
  return {x, y, visible.width(), visible.height()};
}

Point FocusPicker::focusAt(QPointF location, double scale, QSizeF source) {
  const auto held = [](double value, double high) {
    return std::clamp(numberOrZero(value), 0.0, std::max(0.0, high));
  };
  return {held(location.x() / scale, source.width()), held(location.y() / scale, source.height())};
}

QSizeF FocusPicker::sourceSize() const {
  const QSizeF size = model_.sourceSize();
  // A source without a usable size is drawn as the one the model starts with.
  if (!(size.width() > 0) || !(size.height() > 0)) return {16, 9};
  return size;
}

int FocusPicker::heightForWidth(int width) const {
  const QSizeF source = sourceSize();
  return std::max(1, static_cast<int>(std::lround(width * source.height() / source.width())));
}

QSize FocusPicker::sizeHint() const {
  return {inspectorContentWidth(), heightForWidth(inspectorContentWidth())};
}

QRectF FocusPicker::pictureRect() const {
  const QSizeF source = sourceSize();
  const double fit = std::min(width() / source.width(), height() / source.height());
  return {0, 0, source.width() * fit, source.height() * fit};
}

QRectF FocusPicker::boxRect() const {
  if (!zoom_) return {};
  const QSizeF source = sourceSize();
  const double scale = pictureRect().width() / source.width();
  const QRectF box = focusRect(zoom_->focus, model_.zoomedVisibleSize(), source);
  return {box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale};
}

QString FocusPicker::hintText() const { return hint_->text(); }

void FocusPicker::setZoom(const std::optional<ZoomSegment>& zoom) {
  const std::optional<QUuid> before = zoom_ ? std::optional(zoom_->id) : std::nullopt;
  zoom_ = zoom;
  update();
  const std::optional<QUuid> now = zoom_ ? std::optional(zoom_->id) : std::nullopt;
  if (before == now) return;
  stillStop_.request_stop();
  stillStop_ = std::stop_source();
  if (!zoom_) {
    image_.reset();
    imageZoomID_.reset();
    return;
  }
  // Taken once, at the middle of the zoom as it is when selected.
  auto loading = loadStill(zoom_->id, (zoom_->start + zoom_->end) / 2);
  (void)loading;
}

Task<void> FocusPicker::loadStill(QUuid id, double time) {
  auto work = [make = makeStill_, movie = RecordingBundle{model_.bundleFolder()}.screenVideoFile(),
               time, stop = stillStop_.get_token()]() -> std::optional<QImage> {
    try {
      return make ? make(movie, time, stop) : std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  auto making = inBackground(this, std::move(work));
  std::optional<QImage> still = co_await making;
  // A still of a zoom no longer shown never lands on the one that is.
  if (!zoom_ || zoom_->id != id) co_return;
  image_ = std::move(still);
  imageZoomID_ = id;
  update();
  emit imageChanged();
}

void FocusPicker::dragFocus(QPointF location) {
  if (!zoom_) return;
  const QRectF picture = pictureRect();
  const QSizeF source = sourceSize();
  const Point focus =
      focusAt(location - picture.topLeft(), picture.width() / source.width(), source);
  const QUuid id = zoom_->id;
  model_.changeLive([&](RecordingEdit& edit) {
    std::vector<ZoomSegment> zooms = edit.zooms ? *edit.zooms : model_.automaticZooms();
    for (ZoomSegment& zoom : zooms) {
      if (zoom.id == id) {
        zoom.focus = focus;
        break;
      }
    }
    edit.zooms = std::move(zooms);
  });
}

void FocusPicker::endFocusDrag() { model_.endInteraction(); }

void FocusPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF picture = pictureRect();
  QPainterPath clip;
  clip.addRoundedRect(picture, 4, 4);
  painter.setClipPath(clip);
  if (image_ && !image_->isNull()) {
    painter.drawImage(picture, *image_);
  } else {
    painter.fillRect(picture, withAlpha(palette().color(QPalette::WindowText), 0.1));
  }
  const QRectF box = boxRect();
  if (box.isEmpty()) return;
  painter.fillRect(box, withAlpha(Qt::white, 0.15));
  // The border lies inside the box's edge.
  QPen pen(accentColor(palette()), 2);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box.adjusted(1, 1, -1, -1));
}

void FocusPicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !zoom_) {
    QWidget::mousePressEvent(event);
    return;
  }
  dragging_ = true;
  // The hint would cover the player while the box moves.
  hint_->hoverChanged(false);
  dragFocus(event->position());
}

void FocusPicker::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  dragFocus(event->position());
}

void FocusPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  dragging_ = false;
  endFocusDrag();
}

}  // namespace brimlet
