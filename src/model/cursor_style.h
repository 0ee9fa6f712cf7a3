#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "model/json_coding.h"
#include "model/rgb_color.h"

namespace brimlet {

// How the mouse cursor looks in a rendered take. Values are stored unchanged;
// the render settings and the render plan apply the limits.
struct CursorStyle {
  enum class Kind { recorded, arrow, windowsArrow, circle };

  double scale = 1.8;
  bool hidden = false;
  Kind kind = Kind::recorded;
  // Fill of a drawn shape; absent means the shape's own colour.
  std::optional<RGBColor> color;
  bool ripple = false;
  bool highlight = false;
  // Ripple and highlight colour; absent means defaultClickColor().
  std::optional<RGBColor> clickColor;
  bool hidesWhenIdle = false;
  double idleDelay = 2.0;
  bool clickSound = false;
  double clickVolume = 0.6;

  // "#0A84FF", built once and shared read-only.
  static const RGBColor& defaultClickColor();

  bool operator==(const CursorStyle&) const = default;

  // Missing or null keys keep their defaults; an unknown kind fails. Every
  // key is written except absent colours.
  static CursorStyle fromJson(const Decoder& decoder);
  JsonValue toJson() const;
};

template <>
struct EnumNames<CursorStyle::Kind> {
  static constexpr std::array<std::pair<CursorStyle::Kind, std::string_view>, 4> items{{
      {CursorStyle::Kind::recorded, "recorded"},
      {CursorStyle::Kind::arrow, "arrow"},
      {CursorStyle::Kind::windowsArrow, "windowsArrow"},
      {CursorStyle::Kind::circle, "circle"},
  }};
};

}  // namespace brimlet
