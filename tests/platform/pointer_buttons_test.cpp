#include <gtest/gtest.h>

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

}  // namespace
}  // namespace brimlet::platform
