#include "editor-ui/timeline/timeline_scene.h"

#include "editor/preview_model.h"

namespace brimlet {

TimelineScene TimelineScene::make(const PreviewModel& model, double width) {
  TimelineScene scene;
  scene.layout = TimelineLayout::make(model, width);
  scene.blocks = timelineBlocks(model, scene.layout);
  const TimelineLayout::Row& strip = scene.layout.stripRow();
  scene.trim = TrimGeometry::make(model.edit(), scene.layout.scale, strip.y, strip.height);
  return scene;
}

}  // namespace brimlet
