#include "media/encoder_frame.h"

#include <immintrin.h>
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

// The luma of eight pixels (32-bit lanes of R, G, B, A bytes at offsets R, G, B) as 32-bit
// values, with the same sums as convertRows: kYG does not fit a signed 16-bit weight, so green
// is weighed by kYG - 2^16 and 2^16 x green is added apart.
template <int R, int G, int B>
[[gnu::target("avx2,fma")]] inline __m256i lumaAvx2(__m256i pixels) {
  const __m256i pairs = _mm256_shuffle_epi8(
      pixels, _mm256_setr_epi8(R, -1, G, -1, R + 4, -1, G + 4, -1, R + 8, -1, G + 8, -1, R + 12, -1,
                               G + 12, -1, R, -1, G, -1, R + 4, -1, G + 4, -1, R + 8, -1, G + 8, -1,
                               R + 12, -1, G + 12, -1));
  const __m256i blues =
      _mm256_shuffle_epi8(pixels, _mm256_setr_epi8(B, -1, -1, -1, B + 4, -1, -1, -1, B + 8, -1, -1,
                                                   -1, B + 12, -1, -1, -1, B, -1, -1, -1, B + 4, -1,
                                                   -1, -1, B + 8, -1, -1, -1, B + 12, -1, -1, -1));
  const __m256i greens = _mm256_shuffle_epi8(
      pixels,
      _mm256_setr_epi8(-1, -1, G, -1, -1, -1, G + 4, -1, -1, -1, G + 8, -1, -1, -1, G + 12, -1, -1,
                       -1, G, -1, -1, -1, G + 4, -1, -1, -1, G + 8, -1, -1, -1, G + 12, -1));
  const __m256i rg = _mm256_set1_epi32(static_cast<int>(
      (static_cast<std::uint32_t>(kYG - 65536) << 16) | static_cast<std::uint16_t>(kYR)));
  __m256i sum = _mm256_madd_epi16(pairs, rg);
  sum = _mm256_add_epi32(sum, _mm256_madd_epi16(blues, _mm256_set1_epi32(kYB)));
  sum = _mm256_add_epi32(sum, greens);  // green at bit 16: 2^16 x green
  sum = _mm256_add_epi32(sum, _mm256_set1_epi32((16 << 16) + (1 << 15)));
  return _mm256_srli_epi32(sum, 16);
}

// One channel of eight pixels as 32-bit values.
template <int C>
[[gnu::target("avx2,fma")]] inline __m256i channelAvx2(__m256i pixels) {
  return _mm256_and_si256(_mm256_srli_epi32(pixels, 8 * C), _mm256_set1_epi32(0xFF));
}

[[gnu::target("avx2,fma")]] inline __m256i load32(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Sixteen 32-bit values, in order, as bytes. Packing works within 128-bit lanes; the permutes
// put the values back in order.
[[gnu::target("avx2,fma")]] inline void store16(std::uint8_t* out, __m256i low, __m256i high) {
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
  const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
}

// The 2 x 2 sums of channel C over sixteen pixels of two rows, eight of them in order: hadd adds
// neighbours within lanes, giving 0-1, 4-5 | 2-3, 6-7, which the permute puts in order.
template <int C>
[[gnu::target("avx2,fma")]] inline __m256i blockSums(__m256i t0, __m256i t1, __m256i b0,
                                                     __m256i b1) {
  const __m256i first = _mm256_add_epi32(channelAvx2<C>(t0), channelAvx2<C>(b0));
  const __m256i second = _mm256_add_epi32(channelAvx2<C>(t1), channelAvx2<C>(b1));
  return _mm256_permute4x64_epi64(_mm256_hadd_epi32(first, second), 0xD8);
}

// Eight chroma samples from the 2 x 2 sums, stored as bytes.
[[gnu::target("avx2,fma")]] inline void storeChroma(std::uint8_t* out, __m256i r, __m256i g,
                                                    __m256i b, std::int32_t wr, std::int32_t wg,
                                                    std::int32_t wb) {
  __m256i sum = _mm256_mullo_epi32(r, _mm256_set1_epi32(wr));
  sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(g, _mm256_set1_epi32(wg)));
  sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(b, _mm256_set1_epi32(wb)));
  sum = _mm256_add_epi32(sum, _mm256_set1_epi32((128 << 18) + (1 << 17)));
  const __m256i words = _mm256_permute4x64_epi64(
      _mm256_packus_epi32(_mm256_srai_epi32(sum, 18), _mm256_setzero_si256()), 0xD8);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                   _mm256_castsi256_si128(_mm256_packus_epi16(words, words)));
}

// Sixteen pixels of two rows at a time, the rest as convertRows does them; the same sums, so the
// same bytes.
template <int R, int G, int B>
[[gnu::target("avx2,fma")]] void convertAvx2(const QImage& image, AVFrame& frame) {
  const int width = image.width();
  const int vectorWidth = width / 16 * 16;
  for (int y = 0; y < image.height(); y += 2) {
    const std::uint8_t* top = image.constScanLine(y);
    const std::uint8_t* bottom = image.constScanLine(y + 1);
    std::uint8_t* lumaTop = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
    std::uint8_t* lumaBottom = lumaTop + frame.linesize[0];
    std::uint8_t* cb = frame.data[1] + static_cast<std::ptrdiff_t>(y / 2) * frame.linesize[1];
    std::uint8_t* cr = frame.data[2] + static_cast<std::ptrdiff_t>(y / 2) * frame.linesize[2];
    for (int x = 0; x < vectorWidth; x += 16) {
      const __m256i t0 = load32(top + 4 * x), t1 = load32(top + 4 * x + 32);
      const __m256i b0 = load32(bottom + 4 * x), b1 = load32(bottom + 4 * x + 32);
      store16(lumaTop + x, lumaAvx2<R, G, B>(t0), lumaAvx2<R, G, B>(t1));
      store16(lumaBottom + x, lumaAvx2<R, G, B>(b0), lumaAvx2<R, G, B>(b1));
      const __m256i r = blockSums<R>(t0, t1, b0, b1);
      const __m256i g = blockSums<G>(t0, t1, b0, b1);
      const __m256i b = blockSums<B>(t0, t1, b0, b1);
      storeChroma(cb + x / 2, r, g, b, kUR, kUG, kUB);
      storeChroma(cr + x / 2, r, g, b, kVR, kVG, kVB);
    }
    for (int x = vectorWidth; x < width; ++x) {
      const std::uint8_t* p = top + 4 * x;
      const std::uint8_t* q = bottom + 4 * x;
      lumaTop[x] = static_cast<std::uint8_t>(
          (kYR * p[R] + kYG * p[G] + kYB * p[B] + (16 << 16) + (1 << 15)) >> 16);
      lumaBottom[x] = static_cast<std::uint8_t>(
          (kYR * q[R] + kYG * q[G] + kYB * q[B] + (16 << 16) + (1 << 15)) >> 16);
    }
    for (int x = vectorWidth / 2; x < width / 2; ++x) {
      const std::uint8_t* p = top + 8 * x;
      const std::uint8_t* q = bottom + 8 * x;
      const std::int32_t r = p[R] + p[R + 4] + q[R] + q[R + 4];
      const std::int32_t g = p[G] + p[G + 4] + q[G] + q[G + 4];
      const std::int32_t b = p[B] + p[B + 4] + q[B] + q[B + 4];
      cb[x] =
          static_cast<std::uint8_t>((kUR * r + kUG * g + kUB * b + (128 << 18) + (1 << 17)) >> 18);
      cr[x] =
          static_cast<std::uint8_t>((kVR * r + kVG * g + kVB * b + (128 << 18) + (1 << 17)) >> 18);
    }
  }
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
