#pragma once

#include <cstdint>

// The sRGB transfer curve as tables, for the engine's mixing in linear light.
namespace brimlet::engine::srgb {

// The linear value (0 to 1) of an 8-bit sRGB-encoded component.
float toLinear(std::uint8_t encoded);

// The nearest 8-bit sRGB encoding of a linear value, clamped to 0 to 1.
std::uint8_t fromLinear(float linear);

// Exact rounding of x / 255 for 0 <= x <= 255 * 255.
constexpr std::uint32_t div255(std::uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

}  // namespace brimlet::engine::srgb
