#include "platform/keys/pointer_buttons.h"

#include <linux/input-event-codes.h>

namespace brimlet::platform {

std::optional<int> macButtonFromXButton(int xButton) {
  switch (xButton) {
    case 1:
      return 0;
    case 2:
      return 2;
    case 3:
      return 1;
    default:
      break;
  }
  if (xButton >= 8) return xButton - 5;
  return std::nullopt;
}

std::optional<ScrollDelta> scrollDeltaFromXButton(int xButton) {
  switch (xButton) {
    case 4:
      return ScrollDelta{0, kPointsPerWheelClick};
    case 5:
      return ScrollDelta{0, -kPointsPerWheelClick};
    case 6:
      return ScrollDelta{kPointsPerWheelClick, 0};
    case 7:
      return ScrollDelta{-kPointsPerWheelClick, 0};
    default:
      return std::nullopt;
  }
}

std::optional<int> macButtonFromEvdevButton(int evdevCode) {
  switch (evdevCode) {
    case BTN_LEFT:
      return macButtonFromXButton(1);
    case BTN_MIDDLE:
      return macButtonFromXButton(2);
    case BTN_RIGHT:
      return macButtonFromXButton(3);
    default:
      break;
  }
  if (evdevCode >= BTN_SIDE && evdevCode <= BTN_TASK) {
    return macButtonFromXButton(evdevCode - BTN_SIDE + 8);
  }
  return std::nullopt;
}

std::optional<ScrollDelta> scrollDeltaFromEvdevWheel(int evdevAxis, int clicks) {
  if (clicks == 0) return std::nullopt;
  switch (evdevAxis) {
    case REL_WHEEL:
      return ScrollDelta{0, clicks * kPointsPerWheelClick};
    case REL_HWHEEL:
      return ScrollDelta{-clicks * kPointsPerWheelClick, 0};
    default:
      return std::nullopt;
  }
}

}  // namespace brimlet::platform
