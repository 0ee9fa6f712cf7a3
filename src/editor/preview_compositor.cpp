#include "editor/preview_compositor.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

QSize PreviewCompositor::renderSize(QSize output, QSize viewPixels) {
  if (output.isEmpty()) return output;
  if (viewPixels.isEmpty()) return output;
  const double scale = std::min({1.0, static_cast<double>(viewPixels.width()) / output.width(),
                                 static_cast<double>(viewPixels.height()) / output.height()});
  if (scale >= 1) return output;
  return {std::max(1, static_cast<int>(std::lround(output.width() * scale))),
          std::max(1, static_cast<int>(std::lround(output.height() * scale)))};
}

std::shared_ptr<const RenderPlan> PreviewCompositor::planAt(std::shared_ptr<const RenderPlan> plan,
                                                            QSize size) {
  const QSize output(static_cast<int>(plan->settings()->outputWidth),
                     static_cast<int>(plan->settings()->outputHeight));
  if (size.isEmpty() || size == output) return plan;
  {
    std::lock_guard lock(mutex_);
    if (scaledSize_ == size && scaledFrom_.lock() == plan) return scaled_;
  }
  // Built outside the lock: two threads may both build one after a change, and the later wins.
  auto scaled = std::make_shared<const RenderPlan>(plan->scaledTo(size.width(), size.height()));
  std::lock_guard lock(mutex_);
  scaledFrom_ = plan;
  scaledSize_ = size;
  scaled_ = scaled;
  return scaled;
}

engine::Image PreviewCompositor::compose(const PreviewInstruction& instruction,
                                         const engine::Image& screen, const engine::Image& webcam,
                                         double compositionTime, QSize viewPixels) {
  std::shared_ptr<const RenderPlan> plan = instruction.box->plan();
  const QSize output(static_cast<int>(plan->settings()->outputWidth),
                     static_cast<int>(plan->settings()->outputHeight));
  plan = planAt(std::move(plan), renderSize(output, viewPixels));
  const double sourceTime = instruction.timeMap.sourceTime(compositionTime);
  return plan->render(screen, webcam, sourceTime);
}

}  // namespace brimlet
