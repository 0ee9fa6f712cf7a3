#include "editor-ui/timeline/timeline_interaction.h"

#include <cmath>

#include "editor-ui/timeline/timeline_trim.h"
#include "editor/preview_model.h"

namespace brimlet {

namespace {

double timelineX(QPointF point) { return point.x() - TimelineLayout::lanesX(); }

// The span operation a part of a block carries, applied to the span with `id` as it stood
// before the drag.
template <TimeSpan S>
void dragSpanIn(std::vector<S>& spans, const QUuid& id, TimelineHit::Kind part, double delta,
                double duration) {
  for (const S& span : spans) {
    if (span.id != id) continue;
    const double start = span.start;
    const double end = span.end;
    switch (part) {
      case TimelineHit::Kind::blockStart:
        setSpanStart(spans, id, start + delta, duration);
        break;
      case TimelineHit::Kind::blockEnd:
        setSpanEnd(spans, id, end + delta, duration);
        break;
      default:
        moveSpan(spans, id, start + delta, duration);
        break;
    }
    return;
  }
}

}  // namespace

void TimelineInteraction::press(const TimelineScene& scene, QPointF point) {
  using Kind = TimelineHit::Kind;
  const TimelineLayout& layout = scene.layout;
  const std::vector<TimelineBlock>& blocks = scene.blocks;
  const TimelineHit hit = hitTest(scene, point);
  mode_ = Mode::none;
  pressed_ = hit.kind;
  scale_ = layout.scale;
  pressPoint_ = point;
  switch (hit.kind) {
    case Kind::none:
    case Kind::shade:
    case Kind::pictureHeader:
      pressed_ = Kind::none;
      return;
    case Kind::header:
      selectLane(model_, hit.lane);
      pressed_ = Kind::none;
      return;
    case Kind::ruler:
    case Kind::strip:
      mode_ = Mode::scrub;
      scrubLane_.reset();
      break;
    case Kind::lane:
      mode_ = Mode::scrub;
      scrubLane_ = hit.lane;
      break;
    case Kind::trimStart:
    case Kind::trimEnd:
      mode_ = Mode::trim;
      trimHandle_ = hit.kind == Kind::trimStart ? TrimHandle::start : TrimHandle::end;
      break;
    case Kind::blockBody:
    case Kind::blockStart:
    case Kind::blockEnd:
      mode_ = Mode::block;
      blockLane_ = blocks[hit.block].lane;
      blockID_ = blocks[hit.block].id;
      break;
  }
  move(point);
}

void TimelineInteraction::move(QPointF point) {
  lastPoint_ = point;
  switch (mode_) {
    case Mode::none:
      return;
    case Mode::scrub:
      scrubLane(model_, timelineX(point), scrubLane_, scale_);
      return;
    case Mode::trim:
      dragTrimHandle(model_, timelineX(point), trimHandle_, scale_);
      return;
    case Mode::block:
      selectBlock();
      dragBlock(point.x() - pressPoint_.x());
      return;
  }
}

void TimelineInteraction::release(QPointF point) {
  const Mode mode = mode_;
  mode_ = Mode::none;
  pressed_ = TimelineHit::Kind::none;
  switch (mode) {
    case Mode::none:
    case Mode::scrub:
      return;
    case Mode::trim:
      endTrimDrag(model_);
      return;
    case Mode::block:
      finishBlockDrag(model_, point.x() - pressPoint_.x(), timelineX(point), scale_);
      return;
  }
}

void TimelineInteraction::abandon() {
  if (isDragging()) release(lastPoint_);
}

void TimelineInteraction::selectBlock() { selectBlock(model_, blockLane_, blockID_); }

void TimelineInteraction::selectBlock(PreviewModel& model, const PreviewLane& lane,
                                      const QUuid& id) {
  switch (lane.kind) {
    case PreviewLane::Kind::zooms:
      model.setSelectedZoomID(id);
      break;
    case PreviewLane::Kind::speed:
      model.setSelectedSpeedSpanID(id);
      break;
    case PreviewLane::Kind::webcam:
      model.setSelectedSpanID(id);
      break;
    case PreviewLane::Kind::keys:
      model.setSelectedKeySpanID(id);
      break;
    case PreviewLane::Kind::audio:
      model.setSelectedAudio(PreviewAudioSelection{lane.audioKind, id});
      break;
  }
}

void TimelineInteraction::dragBlock(double dx) {
  if (std::abs(dx) < deadZone && !model_.isInteracting()) return;
  const double delta = scale_.seconds(dx);
  const double duration = model_.duration();
  const QUuid id = blockID_;
  const TimelineHit::Kind part = pressed_;
  const auto body = [&](auto& spans) { dragSpanIn(spans, id, part, delta, duration); };
  switch (blockLane_.kind) {
    case PreviewLane::Kind::zooms: {
      const std::vector<ZoomSegment> automatic = model_.automaticZooms();
      // The automatic zooms stand in for a zoom list the edit does not have yet; the first drag
      // stores them all as the edit's own.
      model_.changeLive([&](RecordingEdit& edit) {
        std::vector<ZoomSegment> zooms = edit.zooms.value_or(automatic);
        body(zooms);
        edit.zooms = std::move(zooms);
      });
      break;
    }
    case PreviewLane::Kind::speed:
      model_.changeSpeedSpansLive(body);
      break;
    case PreviewLane::Kind::webcam:
      model_.changeWebcamSpansLive(body);
      break;
    case PreviewLane::Kind::keys:
      model_.changeKeySpansLive(body);
      break;
    case PreviewLane::Kind::audio:
      model_.changeAudioSpansLive(blockLane_.audioKind, body);
      break;
  }
}

void TimelineInteraction::selectLane(PreviewModel& model, std::optional<PreviewLane> lane) {
  if (lane) model.setSelectedLane(lane);
}

void TimelineInteraction::scrubLane(PreviewModel& model, double x, std::optional<PreviewLane> lane,
                                    const TimelineScale& scale) {
  const std::optional<PreviewLane> chosen = lane ? lane : model.selectedLane();
  model.setSelectedZoomID(std::nullopt);
  model.setSelectedSpanID(std::nullopt);
  model.setSelectedKeySpanID(std::nullopt);
  model.setSelectedSpeedSpanID(std::nullopt);
  model.setSelectedAudio(std::nullopt);
  model.setSelectedLane(chosen);
  model.seek(scale.clampedTime(x));
}

void TimelineInteraction::dragTrimHandle(PreviewModel& model, double x, TrimHandle handle,
                                         const TimelineScale& scale) {
  const double t = scale.clampedTime(x);
  const double duration = model.duration();
  model.changeLive([&](RecordingEdit& edit) {
    if (handle == TrimHandle::start) {
      applyTrimStart(edit, t, duration);
    } else {
      applyTrimEnd(edit, t, duration);
    }
  });
  model.seek(t);
}

void TimelineInteraction::endTrimDrag(PreviewModel& model) { model.endInteraction(); }

void TimelineInteraction::adjustTrimHandle(PreviewModel& model, TrimHandle handle, bool increment) {
  const double duration = model.duration();
  const TrimRange range = model.edit().trimRange(std::max(0.0, duration));
  const double step = increment ? TrimGeometry::adjustmentStep : -TrimGeometry::adjustmentStep;
  const double value = (handle == TrimHandle::start ? range.start : range.end) + step;
  model.changeLive([&](RecordingEdit& edit) {
    if (handle == TrimHandle::start) {
      applyTrimStart(edit, value, duration);
    } else {
      applyTrimEnd(edit, value, duration);
    }
  });
  model.endInteraction();
}

void TimelineInteraction::finishBlockDrag(PreviewModel& model, double dx, double x,
                                          const TimelineScale& scale) {
  if (model.isInteracting()) {
    model.endInteraction();
    return;
  }
  model.endInteraction();
  if (std::abs(dx) < deadZone) model.seek(scale.clampedTime(x));
}

}  // namespace brimlet
