#pragma once

#include <QPointF>
#include <QUuid>
#include <optional>

#include "editor-ui/timeline/timeline_hit.h"
#include "editor-ui/timeline/timeline_layout.h"

namespace brimlet {

class PreviewModel;

// What the timeline's pointer does to the editor model, apart from any painting: a press on a
// lane header selects the lane; a press on the ruler, the strip or a free lane part scrubs; a
// trim handle trims; a block is selected, then moved or resized. Every drag is a live change
// while it moves and one undo step when released; a click on a block selects and seeks without
// a step; a drag back to where it began makes no step. Main thread only.
class TimelineInteraction {
 public:
  enum class TrimHandle { start, end };

  // Moves closer than this (pixels) neither move nor resize a block.
  static constexpr double deadZone = 2;

  explicit TimelineInteraction(PreviewModel& model) : model_(model) {}

  // Points in view coordinates; the scene is the one the press hit.
  void press(const TimelineScene& scene, QPointF point);
  void move(QPointF point);
  void release(QPointF point);
  // Ends a drag whose release never came (a dialog took the pointer meanwhile) as if released
  // where the pointer last was, so that the block does not follow a pointer without a button.
  void abandon();
  // A press whose release has not come yet.
  bool isDragging() const { return mode_ != Mode::none; }
  // What the press hit; none while no press is on.
  TimelineHit::Kind pressedKind() const { return pressed_; }

  // A click on a header: selects the lane and nothing else; none (the picture row) does nothing.
  static void selectLane(PreviewModel& model, std::optional<PreviewLane> lane);
  // Clears every block selection, selects `lane` (the selected lane when none is given) and
  // seeks to the time under timeline x.
  static void scrubLane(PreviewModel& model, double x, std::optional<PreviewLane> lane,
                        const TimelineScale& scale);
  // One step of a trim handle's drag to timeline x: the trim from before the drag with the
  // handle moved there, shown live; the player shows the frame under the pointer.
  static void dragTrimHandle(PreviewModel& model, double x, TrimHandle handle,
                             const TimelineScale& scale);
  static void endTrimDrag(PreviewModel& model);
  // Moves a handle by 0.1 s as one undo step of its own.
  static void adjustTrimHandle(PreviewModel& model, TrimHandle handle, bool increment);
  // The release of any block: ends an open drag with one commit; a release within the dead
  // zone without a drag seeks to the time under timeline x.
  // Selects a block the way a press on it does, without a seek.
  static void selectBlock(PreviewModel& model, const PreviewLane& lane, const QUuid& id);
  static void finishBlockDrag(PreviewModel& model, double dx, double x, const TimelineScale& scale);

 private:
  enum class Mode { none, scrub, trim, block };

  void selectBlock();
  void dragBlock(double dx);

  PreviewModel& model_;
  Mode mode_ = Mode::none;
  TimelineHit::Kind pressed_ = TimelineHit::Kind::none;
  TimelineScale scale_;
  QPointF pressPoint_;
  QPointF lastPoint_;
  // Scrubbing: the lane a free lane part selects; none keeps the selected lane.
  std::optional<PreviewLane> scrubLane_;
  TrimHandle trimHandle_ = TrimHandle::start;
  // A block drag: the block's lane and id.
  PreviewLane blockLane_;
  QUuid blockID_;
};

}  // namespace brimlet
