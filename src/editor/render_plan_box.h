#pragma once

#include <memory>
#include <mutex>

#include "render/render_plan.h"

namespace brimlet {

// The render plan that the editor model and the preview's compositor share. The model replaces
// it after an edit changed; the compositor takes the current plan for every frame. A plan is
// immutable, so the lock is held only while the pointer is copied in or out: a frame never waits
// for a plan build, and a frame is drawn from one plan, never a mix. Any thread.
class RenderPlanBox {
 public:
  explicit RenderPlanBox(std::shared_ptr<const RenderPlan> plan) : plan_(std::move(plan)) {}

  std::shared_ptr<const RenderPlan> plan() const {
    std::lock_guard lock(mutex_);
    return plan_;
  }

  void replace(std::shared_ptr<const RenderPlan> plan) {
    std::lock_guard lock(mutex_);
    plan_.swap(plan);
    // The old plan, if this was its last holder, is released after the lock.
  }

 private:
  mutable std::mutex mutex_;  // guards plan_
  std::shared_ptr<const RenderPlan> plan_;
};

}  // namespace brimlet
