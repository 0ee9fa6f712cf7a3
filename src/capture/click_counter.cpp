#include "capture/click_counter.h"

#include <cmath>

namespace brimlet {

int ClickCounter::press(int button, double t, double x, double y) {
  int count = 1;
  if (last_ && last_->button == button && t - last_->t <= interval_ && t >= last_->t &&
      std::abs(x - last_->x) <= distance_ && std::abs(y - last_->y) <= distance_) {
    count = last_->count + 1;
  }
  last_ = Press{button, t, x, y, count};
  countOfButton_[button] = count;
  return count;
}

int ClickCounter::release(int button) const {
  const auto found = countOfButton_.find(button);
  return found == countOfButton_.end() ? 1 : found->second;
}

}  // namespace brimlet
