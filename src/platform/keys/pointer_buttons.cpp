#include "platform/keys/pointer_buttons.h"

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

}  // namespace brimlet::platform
