#include "model/rgb_color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace brimlet {

namespace {

std::optional<std::uint32_t> hexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

// Six characters as an unsigned hexadecimal number. The first may be a sign
// instead of a digit: "+" is ignored, "-" is allowed only for a zero value.
std::optional<std::uint32_t> readSixHexDigits(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  std::uint32_t value = 0;
  for (const char c : text) {
    const std::optional<std::uint32_t> digit = hexDigit(c);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
  }
  if (negative && value != 0) return std::nullopt;
  return value;
}

std::string_view withoutHash(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  return text;
}

int toByte(double component) { return static_cast<int>(std::lround(component * 255)); }

}  // namespace

RGBColor::RGBColor(double r, double g, double b)
    : red(std::clamp(r, 0.0, 1.0)), green(std::clamp(g, 0.0, 1.0)), blue(std::clamp(b, 0.0, 1.0)) {}

std::string RGBColor::hexString() const {
  std::array<char, 16> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "#%02X%02X%02X", toByte(red), toByte(green),
                toByte(blue));
  return buffer.data();
}

RGBColor RGBColor::fromJson(const Decoder& decoder) {
  const std::string text = decoder.as<std::string>();
  if (!readSixHexDigits(withoutHash(text))) {
    decoder.fail("Colours are written as #RRGGBB, not " + text + ".");
  }
  return parseHexColor(text);
}

JsonValue RGBColor::toJson() const { return JsonValue(hexString()); }

RGBColor parseHexColor(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  const std::uint32_t value = readSixHexDigits(withoutHash(text)).value_or(0);
  return RGBColor(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                  (value & 0xFF) / 255.0);
}

}  // namespace brimlet

std::size_t std::hash<brimlet::RGBColor>::operator()(
    const brimlet::RGBColor& color) const noexcept {
  std::size_t seed = 0;
  for (const double component : {color.red, color.green, color.blue}) {
    seed ^= std::hash<double>{}(component) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  }
  return seed;
}
