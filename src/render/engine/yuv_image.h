#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>

#include "render/engine/image.h"
#include "render/engine/resample.h"

namespace brimlet::engine {

// A decoded video picture as it leaves the decoder: 8-bit Y'CbCr 4:2:0, a luma plane of
// width x height and two chroma planes of half the width and height (rounded up), each chroma
// sample centred on the 2 x 2 luma samples it stands for (as the recorder's encoder makes them).
// The planes are not copied: `owner` keeps them alive, and copies share them. Read-only, so any
// thread may read it, several at once.
struct YuvImage {
  // The matrix from R'G'B' to Y'CbCr.
  enum class Matrix { bt709, bt601, bt2020 };

  int width = 0;
  int height = 0;
  const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};  // Y', Cb, Cr
  int strides[3] = {0, 0, 0};
  Matrix matrix = Matrix::bt709;
  bool fullRange = false;  // 0 to 255 rather than 16 to 235 (luma) and 16 to 240 (chroma)
  std::shared_ptr<const void> owner;

  bool isNull() const { return width <= 0 || height <= 0 || planes[0] == nullptr; }
  QSize size() const { return {width, height}; }
  int chromaWidth() const { return (width + 1) / 2; }
  int chromaHeight() const { return (height + 1) / 2; }
  // What the planes hold, in bytes.
  std::size_t bytes() const;
};

// Renders `source` through `map` into the pixels of `area` (clipped to `target`), replacing them
// with opaque RGBA: each plane is resampled straight to the target's pixels (the luma with
// `filter`; the chroma, which is mostly enlarged, with `filter` where it shrinks and linearly
// where it is enlarged) and only then converted, so that no picture of the source's size is
// made in RGBA. The source's edge pixels continue outwards (Edge::clamp). Scales must be
// positive and finite; otherwise, or for a null source, the area is left transparent.
void resample(const YuvImage& source, Image& target, const AxisMap& map, QRect area,
              Filter filter = Filter::lanczos3);

}  // namespace brimlet::engine
