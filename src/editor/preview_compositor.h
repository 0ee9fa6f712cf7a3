#pragma once

#include <QSize>
#include <memory>
#include <mutex>

#include "editor/preview_composition.h"
#include "render/engine/image.h"

namespace brimlet {

// Draws the preview's frames: for a frame at composition time t, the box's current plan renders
// the screen and webcam pictures for source time timeMap.sourceTime(t), exactly as the export
// would, on a canvas of the preview's own size. A preview smaller than the output is drawn by the
// plan scaled to it, so that a small view costs what a small frame costs; the scaled plan is kept
// until the box's plan or the size changes.
//
// Any thread, several at once: the box's lock is held only to copy the plan out, and this
// compositor's own lock only to look up the scaled plan.
class PreviewCompositor {
 public:
  // The frame at composition time `compositionTime` for a view of `viewPixels` device pixels (see
  // renderSize; empty: the output size). `webcam` is null where the webcam track has no picture.
  engine::Image compose(const PreviewInstruction& instruction, const engine::Image& screen,
                        const engine::Image& webcam, double compositionTime,
                        QSize viewPixels = QSize());

  // The canvas of a preview shown in `viewPixels` device pixels (the view's size times its device
  // pixel ratio): the output's shape, as large as fits, never above the output size. The output
  // size for an empty view.
  static QSize renderSize(QSize output, QSize viewPixels);

 private:
  std::shared_ptr<const RenderPlan> planAt(std::shared_ptr<const RenderPlan> plan, QSize size);

  std::mutex mutex_;  // guards the three below
  std::weak_ptr<const RenderPlan> scaledFrom_;
  QSize scaledSize_;
  std::shared_ptr<const RenderPlan> scaled_;
};

}  // namespace brimlet
