#pragma once

#include <array>
#include <cstdint>

// The sRGB transfer curve as tables, for the engine's mixing in linear light.
namespace brimlet::engine::srgb {

struct Tables {
  static constexpr int kEncodeSteps = 16384;

  Tables();

  // The nearest 8-bit sRGB encoding of a linear value, clamped to 0 to 1.
  std::uint8_t encode(float value) const {
    if (!(value > 0)) return 0;
    if (value >= 1) return 255;
    return encoded[static_cast<int>(value * kEncodeSteps + 0.5f)];
  }

  std::array<float, 256> linear{};         // the linear value (0 to 1) of an encoded byte
  std::array<float, 256> unpremultiply{};  // 255 / alpha, 0 for alpha 0
  std::array<std::uint8_t, kEncodeSteps + 1> encoded{};
};

// The tables, made on first use.
const Tables& tables();

// The linear value (0 to 1) of an 8-bit sRGB-encoded component.
inline float toLinear(std::uint8_t encoded) { return tables().linear[encoded]; }

// The nearest 8-bit sRGB encoding of a linear value, clamped to 0 to 1.
inline std::uint8_t fromLinear(float linear) { return tables().encode(linear); }

// Exact rounding of x / 255 for 0 <= x <= 255 * 255.
constexpr std::uint32_t div255(std::uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

}  // namespace brimlet::engine::srgb
