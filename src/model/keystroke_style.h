#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/json_coding.h"
#include "model/rgb_color.h"

namespace brimlet {

// The look of the keystroke overlay. Sizes are for an output whose shorter
// side is 1080 pixels; values are stored unchanged and limited where used.
struct KeystrokeStyle {
  enum class Position {
    topLeft,
    top,
    topRight,
    left,
    center,
    right,
    bottomLeft,
    bottom,
    bottomRight
  };

  bool hidden = false;
  // Font family; absent means the system font.
  std::optional<std::string> font;
  double fontSize = 44;
  RGBColor textColor = parseHexColor("#FFFFFF");
  RGBColor background = parseHexColor("#16161A");
  double backgroundOpacity = 0.8;
  Position position = Position::bottom;
  double spacing = 72;
  // Seconds a label stays on screen.
  double duration = 1.5;

  bool operator==(const KeystrokeStyle&) const = default;

  // Missing or null keys keep their defaults; an unknown position fails.
  // Every key is written except an absent font.
  static KeystrokeStyle fromJson(const Decoder& decoder);
  JsonValue toJson() const;
};

template <>
struct EnumNames<KeystrokeStyle::Position> {
  using P = KeystrokeStyle::Position;
  static constexpr std::array<std::pair<P, std::string_view>, 9> items{{
      {P::topLeft, "topLeft"},
      {P::top, "top"},
      {P::topRight, "topRight"},
      {P::left, "left"},
      {P::center, "center"},
      {P::right, "right"},
      {P::bottomLeft, "bottomLeft"},
      {P::bottom, "bottom"},
      {P::bottomRight, "bottomRight"},
  }};
};

}  // namespace brimlet
