#include "render/engine/color_space.h"

#include <cmath>

namespace brimlet::engine::srgb {
namespace {

double decode(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

double encodeExactly(double v) {
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

}  // namespace

Tables::Tables() {
  for (int i = 0; i < 256; ++i) {
    linear[i] = static_cast<float>(decode(i / 255.0));
    unpremultiply[i] = i > 0 ? 255.0f / static_cast<float>(i) : 0.0f;
  }
  for (int i = 0; i <= kEncodeSteps; ++i) {
    encoded[i] =
        static_cast<std::uint8_t>(std::lround(encodeExactly(double(i) / kEncodeSteps) * 255));
  }
}

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace brimlet::engine::srgb
