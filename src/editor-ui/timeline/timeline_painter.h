#pragma once

#include <QPainter>
#include <QPalette>
#include <vector>

#include "editor-ui/timeline/timeline_media.h"
#include "editor-ui/timeline/timeline_scene.h"

namespace brimlet {

class PreviewModel;

// Paints the timeline of a model at a layout: headers, ruler, strip with its trim overlay,
// lanes with their blocks, waveforms and key marks, and the playhead. Draws in view coordinates
// on a painter the caller owns.
class TimelinePainter {
 public:
  TimelinePainter(QPainter& painter, const QPalette& palette, const PreviewModel& model,
                  const TimelineScene& scene, const TimelineMedia& media);

  void paint();

  // A header's text: where it starts, its font, and the room it has, which runs on into the
  // gap before the lanes, so that a bold (selected) "Microphone" is not cut short.
  static constexpr double headerTextX = 3 + 5 + 14 + 5;
  static double headerTextRoom() { return TimelineLayout::lanesX() - headerTextX - 2; }
  static QFont headerFont(const QFont& base, bool selected);

 private:
  void paintHeaders();
  void paintHeader(const TimelineLayout::Row& row, const LaneHeader& header, bool selected);
  void paintRuler();
  void paintStrip();
  void paintLane(const TimelineLayout::Row& row, const std::vector<TimelineBlock>& blocks);
  void paintBlock(const TimelineBlock& block);
  void paintBlockLabel(const TimelineBlock& block, const QRectF& rect);
  void paintKeyPresses(const TimelineLayout::Row& row);
  void paintPlayhead();
  double laneOpacity(const PreviewLane& lane) const;

  QPainter& painter_;
  const QPalette& palette_;
  const PreviewModel& model_;
  const TimelineScene& scene_;
  const TimelineLayout& layout_;
  const TimelineMedia& media_;
};

// The look of one lane kind's blocks: its colour and its fill opacity when not selected and
// when selected.
struct BlockLook {
  QColor color;
  double normal = 1;
  double selected = 1;
};
BlockLook blockLook(TimelineBlock::Look look, const QPalette& palette);

}  // namespace brimlet
