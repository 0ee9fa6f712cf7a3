#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QUuid>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>

#include "base/async_task.h"
#include "model/zoom_segment.h"

namespace brimlet {

class HoverHint;
class PreviewModel;

// The picture of the selected zoom: a still of the recording from the middle of the zoom with
// the box of what the zoom shows drawn over it, in the source's aspect ratio at the width the
// section gives. Pressing and dragging anywhere on it moves the zoom's focus to the pointer,
// live, and letting go makes the drag one undo step. The still is made off the main thread once
// per selected zoom and kept with the id of the zoom it was made for; until one arrives, and
// after a failure, a plain placeholder shows, on which dragging works all the same.
class FocusPicker : public QWidget {
  Q_OBJECT

 public:
  // Makes the still of `movie` at `time` seconds; any thread, blocking. No value when it cannot
  // be made. Stops early (with anything or nothing) once `stop` is requested.
  using StillMaker = std::function<std::optional<QImage>(const std::filesystem::path& movie,
                                                         double time, std::stop_token stop)>;

  // The largest width and height of a still, in pixels.
  static constexpr int stillLimit = 480;

  explicit FocusPicker(PreviewModel& model, QWidget* parent = nullptr,
                       StillMaker makeStill = FocusPicker::makeStill);
  ~FocusPicker() override;

  // The picture on screen at `time` in `movie`, scaled down to fit within stillLimit square
  // with its aspect ratio kept; no value for a missing or unreadable movie.
  static std::optional<QImage> makeStill(const std::filesystem::path& movie, double time,
                                         std::stop_token stop);

  // The box of a zoom centred on `focus` that shows `visible` of a source of `source`, in source
  // pixels: held inside the source, so a focus near an edge puts the box flush with it. A
  // coordinate that is not a number counts as 0.
  static QRectF focusRect(Point focus, QSizeF visible, QSizeF source);
  // The focus a press at `location` of a picture drawn at `scale` (points per source pixel)
  // chooses: held inside the source; a coordinate that is not a number becomes 0.
  static Point focusAt(QPointF location, double scale, QSizeF source);

  // The zoom to show; none leaves the picker without a zoom and forgets its still. A zoom with
  // another id than the one before starts the making of its still; the still shown stays until
  // the new one arrives.
  void setZoom(const std::optional<ZoomSegment>& zoom);
  const std::optional<ZoomSegment>& zoom() const { return zoom_; }

  // One step of a drag at `location` (widget coordinates) and its end.
  void dragFocus(QPointF location);
  void endFocusDrag();

  const std::optional<QImage>& image() const { return image_; }
  // The zoom the shown still was made for.
  const std::optional<QUuid>& imageZoomID() const { return imageZoomID_; }
  // Where the picture lies in the widget, and the box on it.
  QRectF pictureRect() const;
  QRectF boxRect() const;
  QString hintText() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 signals:
  // A still arrived for the shown zoom (or its making failed).
  void imageChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Task<void> loadStill(QUuid id, double time);
  QSizeF sourceSize() const;

  PreviewModel& model_;
  StillMaker makeStill_;
  HoverHint* hint_;
  std::optional<ZoomSegment> zoom_;
  std::optional<QImage> image_;
  std::optional<QUuid> imageZoomID_;
  // Stops the making of the still of a zoom no longer shown.
  std::stop_source stillStop_;
  bool dragging_ = false;
};

}  // namespace brimlet
