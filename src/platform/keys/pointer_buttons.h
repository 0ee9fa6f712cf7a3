#pragma once

// Mouse buttons and wheel clicks of X and of evdev in the numbering and units
// stored in recordings: buttons 0 left, 1 right, 2 middle and up for the
// others, and scroll amounts in points with positive values up and left.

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

// evdev buttons (BTN_LEFT to BTN_TASK, linux/input-event-codes.h) numbered as
// the X server numbers them (left 1, middle 2, right 3, side 8, extra 9,
// forward 10, back 11, task 12), so that both roads store the same button.
std::optional<int> macButtonFromEvdevButton(int evdevCode);

// Wheel clicks of an evdev relative axis (REL_WHEEL positive up, REL_HWHEEL
// positive right); none for other axes and for no clicks.
std::optional<ScrollDelta> scrollDeltaFromEvdevWheel(int evdevAxis, int clicks);

}  // namespace brimlet::platform
