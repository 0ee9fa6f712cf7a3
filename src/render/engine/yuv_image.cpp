#include "render/engine/yuv_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/engine/parallel.h"
#include "render/engine/resample_kernel.h"
#include "render/engine/simd.h"

namespace brimlet::engine {
namespace {

using detail::Kernel;
using detail::kHorizontalShift;

#if BRIMLET_ENGINE_AVX2
inline std::int32_t load32(const std::int16_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline long long load64(const std::int16_t* p) {
  long long v;
  std::memcpy(&v, p, 8);
  return v;
}

BRIMLET_ENGINE_TARGET_AVX2 inline __m128i load128(const std::int16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

BRIMLET_ENGINE_TARGET_AVX2 inline __m256i load256(const std::int16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The eight sums of `wide` taps of targets x ... x + 7, for the widths of Kernel::wide. Each
// target's taps are loaded whole (the intermediate row runs far enough past the last one any
// target reads) and multiplied with its weights, and neighbouring sums are added until one
// remains per target.
template <int Wide>
BRIMLET_ENGINE_TARGET_AVX2 inline __m256i sumsOfEight(const std::int16_t* inter, const Kernel& kx,
                                                      int sourceBegin, int x, int wide) {
  const int* start = kx.start.data() + x;
  const auto at = [&](int j) { return inter + (start[j] - sourceBegin); };
  const std::int16_t* c = kx.wide.data() + static_cast<std::ptrdiff_t>(x) * wide;
  if constexpr (Wide == 2) {
    const __m256i v = _mm256_setr_epi32(load32(at(0)), load32(at(1)), load32(at(2)), load32(at(3)),
                                        load32(at(4)), load32(at(5)), load32(at(6)), load32(at(7)));
    return _mm256_madd_epi16(v, load256(c));
  } else if constexpr (Wide == 4) {
    const __m256i low = _mm256_madd_epi16(
        _mm256_setr_epi64x(load64(at(0)), load64(at(1)), load64(at(2)), load64(at(3))), load256(c));
    const __m256i high = _mm256_madd_epi16(
        _mm256_setr_epi64x(load64(at(4)), load64(at(5)), load64(at(6)), load64(at(7))),
        load256(c + 16));
    // Lanes [0 1 4 5 | 2 3 6 7] as pairs, put in order.
    return _mm256_permute4x64_epi64(_mm256_hadd_epi32(low, high), 0xD8);
  } else if constexpr (Wide == 8) {
    __m256i pairs[4];
    for (int j = 0; j < 4; ++j) {
      pairs[j] = _mm256_madd_epi16(_mm256_setr_m128i(load128(at(2 * j)), load128(at(2 * j + 1))),
                                   _mm256_setr_m128i(load128(c + 16 * j), load128(c + 16 * j + 8)));
    }
    const __m256i sums = _mm256_hadd_epi32(_mm256_hadd_epi32(pairs[0], pairs[1]),
                                           _mm256_hadd_epi32(pairs[2], pairs[3]));
    // Lanes [0 2 4 6 | 1 3 5 7].
    return _mm256_permutevar8x32_epi32(sums, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  } else {
    __m256i sums[8];
    for (int j = 0; j < 8; ++j) {
      __m256i acc = _mm256_setzero_si256();
      for (int k = 0; k < wide; k += 16) {
        acc =
            _mm256_add_epi32(acc, _mm256_madd_epi16(load256(at(j) + k), load256(c + j * wide + k)));
      }
      sums[j] = acc;
    }
    const __m256i s0123 =
        _mm256_hadd_epi32(_mm256_hadd_epi32(sums[0], sums[1]), _mm256_hadd_epi32(sums[2], sums[3]));
    const __m256i s4567 =
        _mm256_hadd_epi32(_mm256_hadd_epi32(sums[4], sums[5]), _mm256_hadd_epi32(sums[6], sums[7]));
    // Per 128-bit lane, the halves of targets 0-3 and 4-7; the lanes are added last.
    return _mm256_add_epi32(_mm256_permute2x128_si256(s0123, s4567, 0x20),
                            _mm256_permute2x128_si256(s0123, s4567, 0x31));
  }
}

template <int Wide>
BRIMLET_ENGINE_TARGET_AVX2 int horizontalEights(const std::int16_t* inter, const Kernel& kx,
                                                int sourceBegin, int count, std::uint8_t* out) {
  const __m256i round = _mm256_set1_epi32(1 << (kHorizontalShift - 1));
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    __m256i total = sumsOfEight<Wide>(inter, kx, sourceBegin, x, kx.wideTaps);
    total = _mm256_srai_epi32(_mm256_add_epi32(total, round), kHorizontalShift);
    const __m128i words =
        _mm_packs_epi32(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words));
  }
  return x;
}

// Eight target values at a time; returns how many it did.
BRIMLET_ENGINE_TARGET_AVX2 int horizontalChannelAvx2(const std::int16_t* inter, const Kernel& kx,
                                                     int sourceBegin, int count,
                                                     std::uint8_t* out) {
  switch (kx.wideTaps) {
    case 2:
      return horizontalEights<2>(inter, kx, sourceBegin, count, out);
    case 4:
      return horizontalEights<4>(inter, kx, sourceBegin, count, out);
    case 8:
      return horizontalEights<8>(inter, kx, sourceBegin, count, out);
    default:
      return horizontalEights<16>(inter, kx, sourceBegin, count, out);
  }
}
#endif

// The horizontal pass of one channel: `count` target values from the intermediate row (which
// starts at source column `sourceBegin` and runs at least `wideTaps` values past the last one
// any target reads).
void horizontalChannel(const std::int16_t* inter, const Kernel& kx, int sourceBegin, int count,
                       std::uint8_t* out) {
  int x = 0;
#if BRIMLET_ENGINE_AVX2
  if (hasAvx2()) x = horizontalChannelAvx2(inter, kx, sourceBegin, count, out);
#endif
  for (; x < count; ++x) {
    const std::int16_t* p = inter + (kx.start[x] - sourceBegin);
    const std::int32_t* c = kx.coefs.data() + static_cast<std::size_t>(x) * kx.taps;
    std::int32_t acc = 1 << (kHorizontalShift - 1);
    for (int k = 0; k < kx.taps; ++k) acc += p[k] * c[k];
    out[x] = static_cast<std::uint8_t>(std::clamp(acc >> kHorizontalShift, 0, 255));
  }
}

// Y'CbCr to R'G'B' in fixed point with 16 fraction bits.
struct Conversion {
  std::int32_t luma, lumaOffset, redCr, greenCb, greenCr, blueCb;
};

Conversion conversionFor(YuvImage::Matrix matrix, bool fullRange) {
  double kr = 0.2126, kb = 0.0722;
  if (matrix == YuvImage::Matrix::bt601) kr = 0.299, kb = 0.114;
  if (matrix == YuvImage::Matrix::bt2020) kr = 0.2627, kb = 0.0593;
  const double kg = 1 - kr - kb;
  const double luma = fullRange ? 1.0 : 255.0 / 219.0;
  const double chroma = fullRange ? 1.0 : 255.0 / 224.0;
  const auto fixed = [](double v) { return static_cast<std::int32_t>(std::lround(v * 65536)); };
  return {fixed(luma),
          fullRange ? 0 : 16,
          fixed(chroma * 2 * (1 - kr)),
          fixed(chroma * 2 * (1 - kb) * kb / kg),
          fixed(chroma * 2 * (1 - kr) * kr / kg),
          fixed(chroma * 2 * (1 - kb))};
}

// Opaque RGBA pixels from rows of Y', Cb and Cr at the same positions. Written for the
// vectoriser, and compiled once more for AVX2 below.
[[gnu::always_inline]] inline void convertRowPlain(const Conversion& k, const std::uint8_t* y,
                                                   const std::uint8_t* cb, const std::uint8_t* cr,
                                                   int count, std::uint32_t* out) {
  constexpr std::int32_t kRound = 1 << 15;
  for (int x = 0; x < count; ++x) {
    const std::int32_t l = (y[x] - k.lumaOffset) * k.luma + kRound;
    const std::int32_t u = cb[x] - 128, v = cr[x] - 128;
    const std::int32_t r = std::clamp((l + k.redCr * v) >> 16, 0, 255);
    const std::int32_t g = std::clamp((l - k.greenCb * u - k.greenCr * v) >> 16, 0, 255);
    const std::int32_t b = std::clamp((l + k.blueCb * u) >> 16, 0, 255);
    out[x] = static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
             static_cast<std::uint32_t>(b) << 16 | 0xFF000000u;
  }
}

#if BRIMLET_ENGINE_AVX2
BRIMLET_ENGINE_TARGET_AVX2 void convertRowAvx2(const Conversion& k, const std::uint8_t* y,
                                               const std::uint8_t* cb, const std::uint8_t* cr,
                                               int count, std::uint32_t* out) {
  convertRowPlain(k, y, cb, cr, count, out);
}
#endif

void convertRow(const Conversion& k, const std::uint8_t* y, const std::uint8_t* cb,
                const std::uint8_t* cr, int count, std::uint32_t* out) {
#if BRIMLET_ENGINE_AVX2
  if (hasAvx2()) return convertRowAvx2(k, y, cb, cr, count, out);
#endif
  convertRowPlain(k, y, cb, cr, count, out);
}

// One plane's weights over the target area, and a row buffer for it.
struct PlanePass {
  const std::uint8_t* bits;
  int stride;
  std::shared_ptr<const Kernel> kx, ky;
  int columns() const { return kx->sourceEnd - kx->sourceBegin; }

  // Target row r of the area, into `out`; `inter` and `rows` are scratch.
  void row(int r, int count, std::vector<std::int16_t>& inter,
           std::vector<const std::uint8_t*>& rows, std::uint8_t* out) const {
    for (int k = 0; k < ky->taps; ++k) {
      rows[k] = bits + static_cast<std::ptrdiff_t>(ky->start[r] + k) * stride + kx->sourceBegin;
    }
    detail::verticalPass(rows.data(), ky->coefs.data() + static_cast<std::size_t>(r) * ky->taps,
                         ky->packed.data() + static_cast<std::size_t>(r) * ky->pairs, ky->taps,
                         columns(), inter.data());
    horizontalChannel(inter.data(), *kx, kx->sourceBegin, count, out);
  }
};

}  // namespace

std::size_t YuvImage::bytes() const {
  if (isNull()) return 0;
  return static_cast<std::size_t>(strides[0]) * height +
         static_cast<std::size_t>(strides[1] + strides[2]) * chromaHeight();
}

void resample(const YuvImage& source, Image& target, const AxisMap& map, QRect area,
              Filter filter) {
  area &= target.rect();
  if (area.isEmpty()) return;
  const bool valid = std::isfinite(map.scaleX) && std::isfinite(map.scaleY) && map.scaleX > 0 &&
                     map.scaleY > 0 && std::isfinite(map.offsetX) && std::isfinite(map.offsetY);
  if (source.isNull() || !valid) {
    fill(target, area, Pixel{});
    return;
  }
  const auto kernels = [&](int width, int height, double scaleX, double scaleY, Filter fx,
                           Filter fy) {
    return std::pair{detail::kernelFor({width, area.left(), area.right() + 1, scaleX, map.offsetX,
                                        fx, Edge::clamp}),
                     detail::kernelFor({height, area.top(), area.bottom() + 1, scaleY, map.offsetY,
                                        fy, Edge::clamp})};
  };
  // A chroma sample lies where the middle of its 2 x 2 luma samples does.
  const double chromaX = map.scaleX * 2, chromaY = map.scaleY * 2;
  const auto chromaFilter = [&](double scale) { return scale < 0.98 ? filter : Filter::linear; };
  const auto [lumaX, lumaY] =
      kernels(source.width, source.height, map.scaleX, map.scaleY, filter, filter);
  const auto [colourX, colourY] = kernels(source.chromaWidth(), source.chromaHeight(), chromaX,
                                          chromaY, chromaFilter(chromaX), chromaFilter(chromaY));
  const PlanePass planes[3] = {{source.planes[0], source.strides[0], lumaX, lumaY},
                               {source.planes[1], source.strides[1], colourX, colourY},
                               {source.planes[2], source.strides[2], colourX, colourY}};
  for (const PlanePass& plane : planes) {
    if (plane.columns() <= 0 || plane.ky->sourceEnd <= plane.ky->sourceBegin) {
      fill(target, area, Pixel{});
      return;
    }
  }
  const Conversion conversion = conversionFor(source.matrix, source.fullRange);

  std::uint8_t* targetBits = target.mutableBits();
  const qsizetype targetStride = target.bytesPerLine();
  const int count = area.width();
  const long long rowCost = static_cast<long long>(planes[0].columns()) * lumaY->taps +
                            static_cast<long long>(planes[1].columns()) * colourY->taps * 2 +
                            static_cast<long long>(count) * (lumaX->taps + 2 * colourX->taps);
  const int grain = static_cast<int>(std::clamp<long long>(400000 / std::max(1LL, rowCost), 1, 64));
  parallelFor(area.height(), grain, [&](int begin, int end) {
    std::vector<std::int16_t> inter(
        static_cast<std::size_t>(std::max(planes[0].columns(), planes[1].columns())) +
        static_cast<std::size_t>(std::max(lumaX->wideTaps, colourX->wideTaps)));
    std::vector<const std::uint8_t*> rows(
        static_cast<std::size_t>(std::max(lumaY->taps, colourY->taps)));
    std::vector<std::uint8_t> values(static_cast<std::size_t>(count) * 3);
    std::uint8_t* y = values.data();
    std::uint8_t* cb = y + count;
    std::uint8_t* cr = cb + count;
    for (int r = begin; r < end; ++r) {
      planes[0].row(r, count, inter, rows, y);
      planes[1].row(r, count, inter, rows, cb);
      planes[2].row(r, count, inter, rows, cr);
      convertRow(conversion, y, cb, cr, count,
                 reinterpret_cast<std::uint32_t*>(targetBits + (area.top() + r) * targetStride) +
                     area.left());
    }
  });
}

}  // namespace brimlet::engine
