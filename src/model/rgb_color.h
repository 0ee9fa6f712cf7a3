#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "model/json_coding.h"

namespace brimlet {

// An sRGB colour. Made from components, each is clamped to 0...1, so a stored
// colour always prints as seven characters "#RRGGBB"; in JSON it is exactly
// that string.
struct RGBColor {
  double red = 0;
  double green = 0;
  double blue = 0;

  RGBColor() = default;
  RGBColor(double r, double g, double b);

  // "#RRGGBB", each component × 255 rounded half away from zero.
  std::string hexString() const;

  bool operator==(const RGBColor&) const = default;

  // Only an optional "#" and six hexadecimal characters read; anything else
  // fails with "Colours are written as #RRGGBB, not <text>.".
  static RGBColor fromJson(const Decoder& decoder);
  JsonValue toJson() const;
};

// Lenient: trims spaces and tabs, drops one leading "#", and reads six
// hexadecimal characters; anything else gives black. Never fails.
RGBColor parseHexColor(std::string_view text);

}  // namespace brimlet

template <>
struct std::hash<brimlet::RGBColor> {
  std::size_t operator()(const brimlet::RGBColor& color) const noexcept;
};
