#pragma once

#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "editor-ui/timeline/timeline_scale.h"
#include "editor/preview_lane.h"
#include "model/recording_meta.h"

namespace brimlet {

class PreviewModel;

// Where everything of the timeline lies for the model's lanes and a view width: the header
// column on the left, then the lanes area whose left edge is the timeline's x = 0. Rows are
// stacked 4 pixels apart: the ruler, the thumbnail strip, the zoom and speed lanes, the webcam
// and keys lanes when the take has them, and one lane per audio track. A pure value.
struct TimelineLayout {
  // The header column as described, for a 13 pt system font; it grows with
  // the desktop's font (headerWidth()).
  static constexpr double describedHeaderWidth = 96;
  static constexpr double gap = 8;
  static double headerWidth();
  // The view x of the lanes' left edge.
  static double lanesX() { return headerWidth() + gap; }
  static constexpr double spacing = 4;
  static constexpr double rulerHeight = 18;
  static constexpr double stripHeight = 40;
  static constexpr double laneHeight = 26;
  static constexpr double audioLaneHeight = 30;

  struct Row {
    enum class Kind { ruler, strip, lane };
    Kind kind = Kind::lane;
    // Only for lanes.
    PreviewLane lane;
    double y = 0;
    double height = 0;
  };

  // The lanes' width and the take's duration.
  TimelineScale scale;
  std::vector<Row> rows;
  // The whole timeline's height: 122, plus 30 for a webcam lane, 30 for a keys lane and 34 for
  // each audio lane.
  double height = 0;

  static TimelineLayout make(bool hasWebcam, bool hasKeys,
                             const std::vector<AudioTrack::Kind>& audioKinds, double viewWidth,
                             double duration);
  static TimelineLayout make(const PreviewModel& model, double viewWidth);
  static double timelineHeight(bool hasWebcam, bool hasKeys, std::size_t audioCount);

  // The row of a lane; null when the take has no such lane.
  const Row* laneRow(const PreviewLane& lane) const;
  const Row& rulerRow() const { return rows[0]; }
  const Row& stripRow() const { return rows[1]; }
  // A row's rectangle in timeline coordinates (x = 0 at the lanes' left edge).
  QRectF laneRect(const Row& row) const { return {0, row.y, scale.width, row.height}; }
};

// A header row's text and symbol.
struct LaneHeader {
  QString text;
  const char* symbol = "";
};
LaneHeader laneHeader(const PreviewLane& lane);
// The picture row beside the thumbnail strip.
LaneHeader pictureHeader();

}  // namespace brimlet
