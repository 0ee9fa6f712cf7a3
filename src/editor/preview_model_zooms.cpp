// The zoom lane. Every operation works on the zooms in effect (the edit's own, else the
// automatic ones) and stores the whole list as the edit's zooms, so the first change of any zoom
// makes all of them the user's.

#include <algorithm>
#include <exception>

#include "editor/lane_rules.h"
#include "editor/preview_model.h"
#include "render/frame_layout.h"
#include "render/render_settings.h"

namespace brimlet {

namespace {

constexpr double kMinimumAmount = 1.25;
constexpr double kMaximumAmount = 3;

double clampAmount(double amount) { return std::clamp(amount, kMinimumAmount, kMaximumAmount); }

}  // namespace

std::vector<ZoomSegment> PreviewModel::zoomsInEffect() const {
  return edit_.zooms ? *edit_.zooms : automaticZooms_;
}

std::optional<ZoomSegment> PreviewModel::selectedZoom() const {
  if (!selectedZoomID_) return std::nullopt;
  for (const ZoomSegment& zoom : zoomsInEffect()) {
    if (zoom.id == *selectedZoomID_) return zoom;
  }
  return std::nullopt;
}

double PreviewModel::zoomAmount() const {
  if (edit_.zoomAmount) return clampAmount(*edit_.zoomAmount);
  return RenderSettings::forFormat(edit_.format.value_or(OutputFormat::wide), false).zoomScale;
}

QSizeF PreviewModel::zoomedVisibleSize() const {
  const RenderSettings settings = RenderSettings::forEdit(edit_, false, std::nullopt);
  double zoom = settings.zoomScale;
  if (const std::optional<ZoomSegment> selected = selectedZoom()) {
    zoom = selected->amount ? clampAmount(*selected->amount) : zoomAmount();
  }
  QSizeF visible = sourceSize_;
  try {
    visible = FrameLayout(settings, sourceSize_).visibleSize;
  } catch (const std::exception&) {
    // A take without a usable size shows it whole.
  }
  return {visible.width() / zoom, visible.height() / zoom};
}

void PreviewModel::commitZooms(std::vector<ZoomSegment> zooms, RecordingEdit edit) {
  edit.zooms = std::move(zooms);
  commit(edit);
}

void PreviewModel::setZoomFollowsCursor(bool followsCursor, const QUuid& zoomID) {
  std::vector<ZoomSegment> zooms = zoomsInEffect();
  for (ZoomSegment& zoom : zooms) {
    if (zoom.id == zoomID) zoom.followsCursor = followsCursor;
  }
  commitZooms(std::move(zooms), edit_);
}

void PreviewModel::setSelectedZoomAmount(std::optional<double> amount) {
  if (!selectedZoomID_) return;
  const QUuid id = *selectedZoomID_;
  changeLive([&](RecordingEdit& edit) {
    std::vector<ZoomSegment> zooms = edit.zooms ? *edit.zooms : automaticZooms_;
    for (ZoomSegment& zoom : zooms) {
      if (zoom.id == id) {
        zoom.amount = amount;
        break;
      }
    }
    edit.zooms = std::move(zooms);
  });
}

void PreviewModel::addZoom() {
  if (!box_) return;
  std::vector<ZoomSegment> zooms = zoomsInEffect();
  const std::shared_ptr<const RenderPlan> plan = box_->plan();
  const QPointF cursor = plan->timeline()->cursorPoint(currentTime_);
  const std::optional<NewBlockRange> range = newBlockRange(zooms, currentTime_, duration_);
  if (!range) return;
  ZoomSegment zoom;
  zoom.id = QUuid::createUuid();
  zoom.start = currentTime_;
  zoom.end = range->end;
  zoom.focus = Point{cursor.x(), cursor.y()};
  zoom.followsCursor = true;
  const QUuid id = zoom.id;
  zooms.insert(zooms.begin() + static_cast<std::ptrdiff_t>(range->index), std::move(zoom));
  commitZooms(std::move(zooms), edit_);
  setSelectedZoomID(id);
}

bool PreviewModel::canSplitZoom() const { return hasSplittableSpan(zoomsInEffect(), currentTime_); }

void PreviewModel::splitZoom() {
  std::vector<ZoomSegment> zooms = zoomsInEffect();
  const std::optional<QUuid> id = splitSpanAt(zooms, currentTime_);
  if (!id) return;
  commitZooms(std::move(zooms), edit_);
  setSelectedZoomID(id);
}

void PreviewModel::deleteZoom() {
  if (!selectedZoomID_) return;
  const QUuid id = *selectedZoomID_;
  std::vector<ZoomSegment> zooms = zoomsInEffect();
  zooms.erase(std::remove_if(zooms.begin(), zooms.end(),
                             [&](const ZoomSegment& zoom) { return zoom.id == id; }),
              zooms.end());
  commitZooms(std::move(zooms), edit_);
  setSelectedZoomID(std::nullopt);
}

void PreviewModel::useZoomAmountForAll() {
  const std::optional<ZoomSegment> selected = selectedZoom();
  if (!selected) return;
  RecordingEdit edit = edit_;
  edit.zoomAmount = selected->amount ? clampAmount(*selected->amount) : zoomAmount();
  std::vector<ZoomSegment> zooms = zoomsInEffect();
  for (ZoomSegment& zoom : zooms) zoom.amount.reset();
  commitZooms(std::move(zooms), std::move(edit));
}

}  // namespace brimlet
