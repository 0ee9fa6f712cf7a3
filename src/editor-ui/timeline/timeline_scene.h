#pragma once

#include <vector>

#include "editor-ui/timeline/timeline_blocks.h"
#include "editor-ui/timeline/timeline_layout.h"
#include "editor-ui/timeline/timeline_trim.h"

namespace brimlet {

class PreviewModel;

// What the timeline shows at one width, built once for each paint, hit test or accessibility
// query: the rows, the blocks of every lane and the strip's trim overlay. A pure value.
struct TimelineScene {
  TimelineLayout layout;
  std::vector<TimelineBlock> blocks;
  TrimGeometry trim;

  static TimelineScene make(const PreviewModel& model, double width);
};

}  // namespace brimlet
