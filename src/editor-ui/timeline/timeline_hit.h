#pragma once

#include <QPointF>
#include <QUuid>
#include <optional>
#include <vector>

#include "editor-ui/timeline/timeline_scene.h"

namespace brimlet {

// What a point of the timeline view lies on, the topmost thing first: a lane header, the ruler,
// a trim handle, a shaded (trimmed) part of the strip, the strip, a block's edge handle or body,
// or the free part of a lane.
struct TimelineHit {
  enum class Kind {
    none,
    header,
    pictureHeader,
    ruler,
    strip,
    shade,
    trimStart,
    trimEnd,
    blockBody,
    blockStart,
    blockEnd,
    lane,
  };

  Kind kind = Kind::none;
  // The lane of a header, a block or a free lane part.
  PreviewLane lane;
  // The block's index in the block list.
  std::size_t block = 0;

  bool isBlock() const {
    return kind == Kind::blockBody || kind == Kind::blockStart || kind == Kind::blockEnd;
  }
};

// `point` in view coordinates; the lanes begin at TimelineLayout::lanesX().
TimelineHit hitTest(const TimelineScene& scene, QPointF point);

}  // namespace brimlet
