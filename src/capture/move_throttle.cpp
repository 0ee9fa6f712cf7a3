#include "capture/move_throttle.h"

#include <utility>

namespace brimlet {

std::optional<InputEvent> MoveThrottle::pass(const InputEvent& move) {
  if (lastKept_ && move.t >= *lastKept_ && move.t - *lastKept_ < kInterval) {
    pending_ = move;
    return std::nullopt;
  }
  lastKept_ = move.t;
  pending_.reset();
  return move;
}

std::optional<InputEvent> MoveThrottle::flush() {
  if (pending_) lastKept_ = pending_->t;
  return std::exchange(pending_, std::nullopt);
}

void MoveThrottle::reset() {
  lastKept_.reset();
  pending_.reset();
}

}  // namespace brimlet
