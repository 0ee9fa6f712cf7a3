#include "render/engine/image.h"

#include "render/engine/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brimlet::engine {
namespace {

constexpr QImage::Format kFormat = QImage::Format_RGBA8888_Premultiplied;

std::uint8_t unitToByte(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

std::uint32_t packed(Pixel p) {
  std::uint32_t v;
  std::memcpy(&v, &p, sizeof v);
  return v;
}

}  // namespace

Pixel premultiplied(Color c) {
  const double a = std::clamp(c.a, 0.0, 1.0);
  return {unitToByte(c.r * a), unitToByte(c.g * a), unitToByte(c.b * a), unitToByte(a)};
}

// Sets every row of a fresh QImage to 0, on several threads for large frames.
void clearRows(QImage& image) {
  std::uint8_t* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  parallelFor(image.height(), 64, [&](int begin, int end) {
    std::memset(bits + begin * stride, 0, static_cast<std::size_t>((end - begin) * stride));
  });
}

Image::Image(int width, int height) {
  if (width <= 0 || height <= 0) return;
  image_ = QImage(width, height, kFormat);
  clearRows(image_);
}

Image Image::uninitialized(QSize size) {
  if (size.isEmpty()) return {};
  return Image(QImage(size, kFormat));
}

Image Image::fromQImage(const QImage& image) {
  if (image.isNull()) return {};
  if (image.format() == kFormat) return Image(image);
  return Image(image.convertToFormat(kFormat));
}

Image Image::fromPixels(const std::uint8_t* data, int width, int height, int bytesPerLine) {
  Image result(width, height);
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < result.height(); ++y) {
    std::memcpy(result.mutableRow(y), data + static_cast<std::ptrdiff_t>(y) * bytesPerLine,
                rowBytes);
  }
  return result;
}

Pixel Image::pixel(int x, int y) const {
  Pixel p;
  std::memcpy(&p, row(y) + static_cast<std::ptrdiff_t>(x) * 4, 4);
  return p;
}

void Image::setPixel(int x, int y, Pixel p) {
  std::memcpy(mutableRow(y) + static_cast<std::ptrdiff_t>(x) * 4, &p, 4);
}

Mask::Mask(int width, int height) {
  if (width <= 0 || height <= 0) return;
  image_ = QImage(width, height, QImage::Format_Alpha8);
  clearRows(image_);
}

Image crop(const Image& image, QRect area, Edge edge) {
  if (image.isNull() || area.isEmpty()) return {};
  if (edge == Edge::transparent || image.rect().contains(area)) {
    Image result(area.size());
    copyInto(image, result, -area.topLeft());
    return result;
  }
  Image result(area.size());
  const int w = image.width(), h = image.height();
  for (int y = 0; y < area.height(); ++y) {
    const auto* src =
        reinterpret_cast<const std::uint32_t*>(image.row(std::clamp(area.y() + y, 0, h - 1)));
    auto* dst = reinterpret_cast<std::uint32_t*>(result.mutableRow(y));
    for (int x = 0; x < area.width(); ++x) dst[x] = src[std::clamp(area.x() + x, 0, w - 1)];
  }
  return result;
}

Image solid(QSize size, Color color) {
  Image result(size);
  fill(result, result.rect(), color);
  return result;
}

void fill(Image& image, QRect area, Color color) { fill(image, area, premultiplied(color)); }

void fill(Image& image, QRect area, Pixel pixel) {
  area &= image.rect();
  if (area.isEmpty()) return;
  const std::uint32_t v = packed(pixel);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* dst = reinterpret_cast<std::uint32_t*>(image.mutableRow(y)) + area.x();
    std::fill_n(dst, area.width(), v);
  }
}

void copyInto(const Image& source, Image& target, QPoint at) {
  const QRect area = QRect(at, source.size()) & target.rect();
  if (area.isEmpty()) return;
  std::uint8_t* bits = target.mutableBits();
  const qsizetype stride = target.bytesPerLine();
  const auto rowBytes = static_cast<std::size_t>(area.width()) * 4;
  parallelFor(area.height(), std::max(1, static_cast<int>(262144 / rowBytes)), [&](int b, int e) {
    for (int y = area.top() + b; y < area.top() + e; ++y) {
      std::memcpy(bits + y * stride + static_cast<std::ptrdiff_t>(area.x()) * 4,
                  source.row(y - at.y()) + static_cast<std::ptrdiff_t>(area.x() - at.x()) * 4,
                  rowBytes);
    }
  });
}

Mask alphaMask(const Image& image) {
  Mask result(image.size());
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* src = image.row(y);
    std::uint8_t* dst = result.mutableRow(y);
    for (int x = 0; x < width; ++x) dst[x] = src[x * 4 + 3];
  }
  return result;
}

}  // namespace brimlet::engine
