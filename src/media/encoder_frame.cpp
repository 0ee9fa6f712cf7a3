#include "media/encoder_frame.h"

#include <QtGlobal>
#include <cstdint>
#include <mutex>

#include "media/media_error.h"

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "QImage's 32-bit formats are mapped for x86_64");

namespace brimlet::media {

namespace {

// BT.709 in limited range, times 2^16: Y = 16 + 219 × (0.2126 R + 0.7152 G +
// 0.0722 B) / 255, Cb and Cr = 128 + 224 × the colour differences over
// 1.8556 and 1.5748, / 255.
constexpr std::int32_t kYR = 11966, kYG = 40254, kYB = 4064;
constexpr std::int32_t kUR = -6596, kUG = -22189, kUB = 28785;
constexpr std::int32_t kVR = 28785, kVG = -26145, kVB = -2640;

// Byte offsets of red, green and blue in a pixel of `format`; false for a
// format that must be converted first.
bool channelOffsets(QImage::Format format, int& r, int& g, int& b) {
  switch (format) {
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX8888:
      r = 0, g = 1, b = 2;
      return true;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB32:
      r = 2, g = 1, b = 0;
      return true;
    default:
      return false;
  }
}

// Written for the vectoriser (the file is built with -O3); compiled once for
// the baseline and once for AVX2, chosen at run time.
template <int R, int G, int B>
[[gnu::always_inline]] inline void convertRows(const QImage& image, AVFrame& frame) {
  const int width = image.width();
  for (int y = 0; y < image.height(); y += 2) {
    const std::uint8_t* top = image.constScanLine(y);
    const std::uint8_t* bottom = image.constScanLine(y + 1);
    std::uint8_t* lumaTop = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
    std::uint8_t* lumaBottom = lumaTop + frame.linesize[0];
    std::uint8_t* cb = frame.data[1] + static_cast<std::ptrdiff_t>(y / 2) * frame.linesize[1];
    std::uint8_t* cr = frame.data[2] + static_cast<std::ptrdiff_t>(y / 2) * frame.linesize[2];
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = top + 4 * x;
      const std::uint8_t* q = bottom + 4 * x;
      lumaTop[x] = static_cast<std::uint8_t>(
          (kYR * p[R] + kYG * p[G] + kYB * p[B] + (16 << 16) + (1 << 15)) >> 16);
      lumaBottom[x] = static_cast<std::uint8_t>(
          (kYR * q[R] + kYG * q[G] + kYB * q[B] + (16 << 16) + (1 << 15)) >> 16);
    }
    for (int x = 0; x < width / 2; ++x) {
      const std::uint8_t* p = top + 8 * x;
      const std::uint8_t* q = bottom + 8 * x;
      const std::int32_t r = p[R] + p[R + 4] + q[R] + q[R + 4];
      const std::int32_t g = p[G] + p[G + 4] + q[G] + q[G + 4];
      const std::int32_t b = p[B] + p[B + 4] + q[B] + q[B + 4];
      // Sums of four, so shifted by two more.
      cb[x] =
          static_cast<std::uint8_t>((kUR * r + kUG * g + kUB * b + (128 << 18) + (1 << 17)) >> 18);
      cr[x] =
          static_cast<std::uint8_t>((kVR * r + kVG * g + kVB * b + (128 << 18) + (1 << 17)) >> 18);
    }
  }
}

// The buffers of one frame size; a new size starts a new pool, and the old
// one goes once its last buffer is back.
struct FramePool {
  std::mutex mutex;  // guards everything below
  int width = 0;
  int height = 0;
  std::size_t bytes = 0;
  BufferPool pool;
};

AVBufferRef* pooledBuffer(int width, int height, std::size_t bytes) {
  static FramePool shared;
  std::lock_guard lock(shared.mutex);
  if (!shared.pool || shared.width != width || shared.height != height) {
    shared.pool.reset(av_buffer_pool_init(bytes, nullptr));
    if (!shared.pool) throw std::bad_alloc();
    shared.width = width;
    shared.height = height;
    shared.bytes = bytes;
  }
  AVBufferRef* buffer = av_buffer_pool_get(shared.pool.get());
  if (buffer == nullptr) throw std::bad_alloc();
  return buffer;
}

template <int R, int G, int B>
void convertBaseline(const QImage& image, AVFrame& frame) {
  convertRows<R, G, B>(image, frame);
}

template <int R, int G, int B>
[[gnu::target("avx2,fma")]] void convertAvx2(const QImage& image, AVFrame& frame) {
  convertRows<R, G, B>(image, frame);
}

template <int R, int G, int B>
void convert(const QImage& image, AVFrame& frame) {
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (avx2) {
    convertAvx2<R, G, B>(image, frame);
  } else {
    convertBaseline<R, G, B>(image, frame);
  }
}

}  // namespace

Frame makeEncoderFrame(const QImage& image) {
  const int width = image.width();
  const int height = image.height();
  if (width <= 0 || height <= 0 || width % 2 || height % 2) {
    throw MediaError("convert a frame", "the frame size must be even and positive");
  }
  QImage converted;
  const QImage* source = &image;
  int r = 0, g = 0, b = 0;
  if (!channelOffsets(image.format(), r, g, b)) {
    converted = image.convertToFormat(QImage::Format_RGBX8888);
    if (converted.isNull()) throw MediaError("convert a frame", "frame could not be converted");
    source = &converted;
    channelOffsets(converted.format(), r, g, b);
  }

  const int lumaStride = FFALIGN(width, 64);
  const int chromaStride = FFALIGN(width / 2, 64);
  const std::size_t lumaBytes = static_cast<std::size_t>(lumaStride) * height;
  const std::size_t chromaBytes = static_cast<std::size_t>(chromaStride) * (height / 2);
  Frame frame = makeFrame();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  frame->color_range = AVCOL_RANGE_MPEG;
  frame->colorspace = AVCOL_SPC_BT709;
  frame->buf[0] = pooledBuffer(width, height, lumaBytes + 2 * chromaBytes);
  frame->data[0] = frame->buf[0]->data;
  frame->data[1] = frame->data[0] + lumaBytes;
  frame->data[2] = frame->data[1] + chromaBytes;
  frame->linesize[0] = lumaStride;
  frame->linesize[1] = chromaStride;
  frame->linesize[2] = chromaStride;
  if (r == 0) {
    convert<0, 1, 2>(*source, *frame);
  } else {
    convert<2, 1, 0>(*source, *frame);
  }
  return frame;
}

}  // namespace brimlet::media
