#include "editor-ui/timeline/timeline_layout.h"

#include <cmath>

#include "editor/preview_model.h"
#include "ui/desktop_font.h"

namespace brimlet {

double TimelineLayout::headerWidth() { return std::round(describedHeaderWidth * textScale()); }

TimelineLayout TimelineLayout::make(bool hasWebcam, bool hasKeys,
                                    const std::vector<AudioTrack::Kind>& audioKinds,
                                    double viewWidth, double duration) {
  TimelineLayout layout;
  layout.scale = {std::max(0.0, viewWidth - lanesX()), duration};
  double y = 0;
  const auto add = [&](Row::Kind kind, PreviewLane lane, double height) {
    if (!layout.rows.empty()) y += spacing;
    layout.rows.push_back({kind, lane, y, height});
    y += height;
  };
  add(Row::Kind::ruler, {}, rulerHeight);
  add(Row::Kind::strip, {}, stripHeight);
  add(Row::Kind::lane, PreviewLane::zooms(), laneHeight);
  add(Row::Kind::lane, PreviewLane::speed(), laneHeight);
  if (hasWebcam) add(Row::Kind::lane, PreviewLane::webcam(), laneHeight);
  if (hasKeys) add(Row::Kind::lane, PreviewLane::keys(), laneHeight);
  for (const AudioTrack::Kind kind : audioKinds) {
    add(Row::Kind::lane, PreviewLane::audio(kind), audioLaneHeight);
  }
  layout.height = y;
  return layout;
}

TimelineLayout TimelineLayout::make(const PreviewModel& model, double viewWidth) {
  return make(model.hasWebcam(), model.hasKeys(), model.audioKinds(), viewWidth, model.duration());
}

double TimelineLayout::timelineHeight(bool hasWebcam, bool hasKeys, std::size_t audioCount) {
  return 122 + (hasWebcam ? laneHeight + spacing : 0) + (hasKeys ? laneHeight + spacing : 0) +
         static_cast<double>(audioCount) * (audioLaneHeight + spacing);
}

const TimelineLayout::Row* TimelineLayout::laneRow(const PreviewLane& lane) const {
  for (const Row& row : rows) {
    if (row.kind == Row::Kind::lane && row.lane == lane) return &row;
  }
  return nullptr;
}

LaneHeader laneHeader(const PreviewLane& lane) {
  switch (lane.kind) {
    case PreviewLane::Kind::zooms:
      return {QStringLiteral("Zooms"), "plus.magnifyingglass"};
    case PreviewLane::Kind::speed:
      return {QStringLiteral("Speed"), "forward"};
    case PreviewLane::Kind::webcam:
      return {QStringLiteral("Webcam"), "video"};
    case PreviewLane::Kind::keys:
      return {QStringLiteral("Keys"), "keyboard"};
    case PreviewLane::Kind::audio:
      return lane.audioKind == AudioTrack::Kind::microphone
                 ? LaneHeader{QStringLiteral("Microphone"), "mic"}
                 : LaneHeader{QStringLiteral("System"), "speaker.wave.2"};
  }
  return {};
}

LaneHeader pictureHeader() { return {QStringLiteral("Picture"), "photo"}; }

}  // namespace brimlet
