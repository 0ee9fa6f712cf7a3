#pragma once

#include "render/engine/image.h"

#include <array>

namespace brimlet::engine {

// Where partly transparent colours are mixed. The output pipeline mixes in linear light, which
// keeps antialiased edges, shadows and gradients from darkening; sRGB mixing is the plain
// arithmetic on the stored values. Opaque and fully transparent pixels cost the same either way.
enum class Mixing { srgb, linearLight };

struct CompositeOptions {
  QPoint at;                   // the target pixel under the source's top-left pixel
  double opacity = 1;          // multiplies the source, clamped to 0 to 1
  const Mask* mask = nullptr;  // multiplies the source where given; 0 outside the mask
  QPoint maskAt;               // the target pixel under the mask's top-left value
  Mixing mixing = Mixing::linearLight;
};

// Lays `source` over `target` ("source over" on premultiplied pixels): with m = opacity × mask,
// target = source × m + target × (1 − source alpha × m). In sRGB mixing the arithmetic is exact
// to the nearest 8-bit value.
void compositeOver(const Image& source, Image& target, const CompositeOptions& options = {});

// The source kept only where the mask covers it: every component times the mask value, the mask's
// top-left value lying on source pixel `maskAt`; 0 outside the mask (a blend with a mask over
// nothing).
Image masked(const Image& source, const Mask& mask, QPoint maskAt = {});

// Multiplies every premultiplied component by `opacity` (clamped to 0 to 1): the image faded,
// its colours unchanged.
void fade(Image& image, double opacity);
Image faded(const Image& source, double opacity);

// A colour matrix on straight (unpremultiplied) components from 0 to 1: each output component is
// the dot product of its row with (r, g, b, a) plus its bias, clamped to 0 to 1, then
// premultiplied again. Rows start as the identity.
struct ColorMatrix {
  std::array<double, 4> r{1, 0, 0, 0};
  std::array<double, 4> g{0, 1, 0, 0};
  std::array<double, 4> b{0, 0, 1, 0};
  std::array<double, 4> a{0, 0, 0, 1};
  std::array<double, 4> bias{0, 0, 0, 0};
  friend bool operator==(const ColorMatrix&, const ColorMatrix&) = default;
};

Image colorMatrix(const Image& source, const ColorMatrix& matrix);

}  // namespace brimlet::engine
