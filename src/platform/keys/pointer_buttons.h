#pragma once

// Mouse buttons and wheel clicks of X in the numbering and units stored in
// recordings: buttons 0 left, 1 right, 2 middle and up for the others, and
// scroll amounts in points with positive values up and left.

#include <optional>

namespace brimlet::platform {

// X buttons 1, 3, 2 are 0, 1, 2; 8 and up (back, forward, ...) are 3 and up.
// None for the wheel buttons 4 to 7 and for 0.
std::optional<int> macButtonFromXButton(int xButton);

// What one click of a wheel button means: one line of about ten points.
inline constexpr double kPointsPerWheelClick = 10;

struct ScrollDelta {
  double x = 0;
  double y = 0;
  bool operator==(const ScrollDelta&) const = default;
};

// Buttons 4 and 5 scroll up and down, 6 and 7 left and right; none otherwise.
std::optional<ScrollDelta> scrollDeltaFromXButton(int xButton);

}  // namespace brimlet::platform
