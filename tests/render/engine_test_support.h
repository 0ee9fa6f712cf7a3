#pragma once

#include "render/engine/image.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>

namespace brimlet::engine {

inline void PrintTo(const Pixel& p, std::ostream* os) {
  *os << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

}  // namespace brimlet::engine

namespace brimlet::engine::testing {

inline Image imageOf(int w, int h, const std::function<Pixel(int x, int y)>& pixel) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.setPixel(x, y, pixel(x, y));
  }
  return image;
}

inline Pixel gray(int v, int a = 255) {
  const auto c = static_cast<std::uint8_t>(v);
  return {c, c, c, static_cast<std::uint8_t>(a)};
}

// The sum of one component over the image.
inline double total(const Image& image, int channel) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) sum += image.row(y)[x * 4 + channel];
  }
  return sum;
}

// True when every colour component is at most the alpha, as premultiplied pixels require.
inline bool validPremultiplied(const Image& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const Pixel p = image.pixel(x, y);
      if (p.r > p.a || p.g > p.a || p.b > p.a) return false;
    }
  }
  return true;
}

// The largest difference of any component between two images of the same size.
inline int maxDifference(const Image& a, const Image& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int i = 0; i < a.width() * 4; ++i)
      worst = std::max(worst, std::abs(a.row(y)[i] - b.row(y)[i]));
  }
  return worst;
}

}  // namespace brimlet::engine::testing
