#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "model/json_coding.h"

namespace brimlet {

// The shared look of the webcam bubble. Sizes are fractions (of the output's
// shorter side, of the bubble's side); they are stored unchanged and limited
// only where the bubble is drawn.
struct WebcamStyle {
  enum class Shape { circle, squircle, roundedSquare };
  enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

  bool hidden = false;
  Shape shape = Shape::circle;
  Corner corner = Corner::bottomRight;
  double size = 0.25;
  // Rounding of `roundedSquare`; other shapes ignore it.
  double cornerRadius = 0.05;

  bool operator==(const WebcamStyle&) const = default;

  // Missing or null keys keep their defaults; an unknown shape or corner name
  // fails. All five keys are always written.
  static WebcamStyle fromJson(const Decoder& decoder);
  JsonValue toJson() const;
};

template <>
struct EnumNames<WebcamStyle::Shape> {
  using S = WebcamStyle::Shape;
  static constexpr std::array<std::pair<S, std::string_view>, 3> items{{
      {S::circle, "circle"},
      {S::squircle, "squircle"},
      {S::roundedSquare, "roundedSquare"},
  }};
};

template <>
struct EnumNames<WebcamStyle::Corner> {
  using C = WebcamStyle::Corner;
  static constexpr std::array<std::pair<C, std::string_view>, 4> items{{
      {C::topLeft, "topLeft"},
      {C::topRight, "topRight"},
      {C::bottomLeft, "bottomLeft"},
      {C::bottomRight, "bottomRight"},
  }};
};

}  // namespace brimlet
