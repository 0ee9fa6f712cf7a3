#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "platform/keys/pointer_buttons.h"

namespace brimlet::platform {
namespace {

TEST(PointerButtons, XButtonsAreStoredLeftRightMiddleAndWheelClicksScroll) {
  const std::vector<std::pair<int, std::optional<int>>> buttons = {
      {1, 0},           {3, 1}, {2, 2}, {8, 3}, {9, 4}, {4, std::nullopt}, {7, std::nullopt},
      {0, std::nullopt}};
  for (const auto& [x, stored] : buttons) EXPECT_EQ(macButtonFromXButton(x), stored) << x;

  EXPECT_EQ(scrollDeltaFromXButton(4), (ScrollDelta{0, kPointsPerWheelClick}));
  EXPECT_EQ(scrollDeltaFromXButton(5), (ScrollDelta{0, -kPointsPerWheelClick}));
  EXPECT_EQ(scrollDeltaFromXButton(6), (ScrollDelta{kPointsPerWheelClick, 0}));
  EXPECT_EQ(scrollDeltaFromXButton(7), (ScrollDelta{-kPointsPerWheelClick, 0}));
  EXPECT_EQ(scrollDeltaFromXButton(1), std::nullopt);
}

TEST(PointerButtons, EvdevButtonsAreStoredAsTheirXButtonsAre) {
  const std::vector<std::pair<int, std::optional<int>>> buttons = {
      {BTN_LEFT, 0},  {BTN_RIGHT, 1}, {BTN_MIDDLE, 2},           {BTN_SIDE, 3},
      {BTN_EXTRA, 4}, {BTN_TASK, 7},  {BTN_TOUCH, std::nullopt}, {KEY_A, std::nullopt}};
  for (const auto& [code, stored] : buttons) {
    EXPECT_EQ(macButtonFromEvdevButton(code), stored) << code;
  }
  EXPECT_EQ(scrollDeltaFromEvdevWheel(REL_WHEEL, 3), (ScrollDelta{0, 3 * kPointsPerWheelClick}));
  EXPECT_EQ(scrollDeltaFromEvdevWheel(REL_HWHEEL, 1), (ScrollDelta{-kPointsPerWheelClick, 0}));
  EXPECT_EQ(scrollDeltaFromEvdevWheel(REL_WHEEL, 0), std::nullopt);
  EXPECT_EQ(scrollDeltaFromEvdevWheel(REL_X, 1), std::nullopt);
}

}  // namespace
}  // namespace brimlet::platform
