#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>

// The CPU image engine that composes output frames. Every image is 8-bit RGBA with premultiplied
// alpha in the sRGB encoding, stored in memory order R, G, B, A (QImage's
// Format_RGBA8888_Premultiplied, FFmpeg's AV_PIX_FMT_RGBA for opaque pictures).
//
// Filters (resampling, blurs, the colour matrix) work on the stored sRGB-encoded values, which
// keeps them cheap enough for every frame; compositing and gradients may mix in linear light.
//
// Coordinates are raster coordinates: origin at the top-left corner of an image, x to the right,
// y downwards, the centre of pixel (i, j) at (i + 0.5, j + 0.5). Callers that work in a y-up
// canvas flip at their boundary.
//
// Threads: every operation only reads its inputs and writes the outputs the caller owns, so
// operations may run on any thread and on several at once on the same inputs. Images share their
// pixels on copy and detach on the first write (QImage's implicit sharing).
namespace brimlet::engine {

// One premultiplied pixel, laid out as in memory.
struct Pixel {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// A colour with straight (not premultiplied) components from 0 to 1, in sRGB.
struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

// The premultiplied 8-bit pixel of a colour, components clamped to 0 to 1.
Pixel premultiplied(Color color);

// What lies outside an image when a filter reaches past its edges.
enum class Edge {
  transparent,  // nothing: transparent black
  clamp,        // the edge pixels continue outwards
};

// An RGBA picture. A null image has no pixels and a size of 0 x 0.
class Image {
 public:
  Image() = default;
  // A transparent image; null when either side is 0 or less.
  Image(int width, int height);
  explicit Image(QSize size) : Image(size.width(), size.height()) {}

  // An image whose pixels are left as the allocator hands them over, for a caller that writes
  // every one of them before reading any; null for an empty size. Saves clearing a whole frame.
  static Image uninitialized(QSize size);
  // Any QImage, converted to premultiplied RGBA8888 when it is in another format.
  static Image fromQImage(const QImage& image);
  // A copy of pixels laid out as premultiplied RGBA8888 rows `bytesPerLine` apart.
  static Image fromPixels(const std::uint8_t* data, int width, int height, int bytesPerLine);

  bool isNull() const { return image_.isNull(); }
  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  QSize size() const { return image_.size(); }
  QRect rect() const { return image_.rect(); }
  qsizetype bytesPerLine() const { return image_.bytesPerLine(); }

  // The pixels in Format_RGBA8888_Premultiplied, sharing this image's data. Paint into the
  // mutable one with QPainter; it stays in that format as long as the painter only draws.
  const QImage& qimage() const { return image_; }
  QImage& qimage() { return image_; }

  const std::uint8_t* row(int y) const { return image_.constScanLine(y); }
  // Detaches the pixels from other copies first.
  std::uint8_t* mutableRow(int y) { return image_.scanLine(y); }
  const std::uint8_t* bits() const { return image_.constBits(); }
  std::uint8_t* mutableBits() { return image_.bits(); }

  Pixel pixel(int x, int y) const;
  void setPixel(int x, int y, Pixel p);

  friend bool operator==(const Image& a, const Image& b) { return a.image_ == b.image_; }

 private:
  explicit Image(QImage image) : image_(std::move(image)) {}
  QImage image_;
};

// A coverage mask: one 8-bit value per pixel, 0 outside and 255 fully inside.
class Mask {
 public:
  Mask() = default;
  // An empty (all 0) mask; null when either side is 0 or less.
  Mask(int width, int height);
  explicit Mask(QSize size) : Mask(size.width(), size.height()) {}

  bool isNull() const { return image_.isNull(); }
  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  QSize size() const { return image_.size(); }
  QRect rect() const { return image_.rect(); }
  qsizetype bytesPerLine() const { return image_.bytesPerLine(); }

  // The coverage as a QImage in Format_Alpha8; QPainter draws coverage into the mutable one.
  const QImage& qimage() const { return image_; }
  QImage& qimage() { return image_; }

  const std::uint8_t* row(int y) const { return image_.constScanLine(y); }
  std::uint8_t* mutableRow(int y) { return image_.scanLine(y); }
  std::uint8_t value(int x, int y) const { return row(y)[x]; }

  friend bool operator==(const Mask& a, const Mask& b) { return a.image_ == b.image_; }

 private:
  QImage image_;
};

// The pixels of `image` inside `area`; parts of `area` outside the image are transparent, or
// continue the edge pixels with Edge::clamp. Null when `area` is empty or the image is null.
Image crop(const Image& image, QRect area, Edge edge = Edge::transparent);

// An image of `size` filled with one colour.
Image solid(QSize size, Color color);

// Replaces the pixels of `area` (clipped to the image) with one colour.
void fill(Image& image, QRect area, Color color);
void fill(Image& image, QRect area, Pixel pixel);

// Copies `source` into `target` with its top-left corner at `at`, replacing what is there (no
// blending); parts outside `target` are left out.
void copyInto(const Image& source, Image& target, QPoint at);

// The alpha channel of an image as a mask.
Mask alphaMask(const Image& image);

}  // namespace brimlet::engine
