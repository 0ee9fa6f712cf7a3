#include "render/engine/color_space.h"

#include <array>
#include <cmath>

namespace brimlet::engine::srgb {
namespace {

constexpr int kEncodeSteps = 16384;

double decode(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

double encode(double v) {
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

struct Tables {
  Tables() {
    for (int i = 0; i < 256; ++i) linear[i] = static_cast<float>(decode(i / 255.0));
    for (int i = 0; i <= kEncodeSteps; ++i) {
      encoded[i] = static_cast<std::uint8_t>(std::lround(encode(double(i) / kEncodeSteps) * 255));
    }
  }
  std::array<float, 256> linear{};
  std::array<std::uint8_t, kEncodeSteps + 1> encoded{};
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

float toLinear(std::uint8_t encoded) { return tables().linear[encoded]; }

std::uint8_t fromLinear(float linear) {
  if (!(linear > 0)) return 0;
  if (linear >= 1) return 255;
  return tables().encoded[static_cast<int>(linear * kEncodeSteps + 0.5f)];
}

}  // namespace brimlet::engine::srgb
