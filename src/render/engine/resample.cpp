#include "render/engine/resample.h"

#include "render/engine/parallel.h"
#include "render/engine/simd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

namespace brimlet::engine {
namespace {

// Filter weights are fixed point with 14 fraction bits. The vertical pass keeps 6 fraction bits
// in its 16-bit intermediate, so that the horizontal pass rounds only once.
constexpr int kCoefBits = 14;
constexpr int kInterBits = 6;
constexpr int kVerticalShift = kCoefBits - kInterBits;
constexpr int kHorizontalShift = kCoefBits + kInterBits;

double lanczos3(double x) {
  x = std::abs(x);
  if (x < 1e-9) return 1.0;
  if (x >= 3.0) return 0.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

double tent(double x) { return std::max(0.0, 1.0 - std::abs(x)); }

// The weights of one axis: for each target index in [targetBegin, targetEnd), `taps` source
// indices from `start` on, with their weights as pairs of 16-bit values (the odd last one paired
// with 0), ready for multiply-add instructions.
struct Kernel {
  int taps = 0;
  int pairs = 0;
  int sourceBegin = 0, sourceEnd = 0;  // the source indices any target index reads
  std::vector<int> start;
  std::vector<std::uint8_t> empty;    // 1 when every weight of the target index is 0
  std::vector<std::int32_t> coefs;    // taps per target index, for the scalar loops
  std::vector<std::uint32_t> packed;  // pairs per target index
};

struct KernelKey {
  int sourceLength, targetBegin, targetEnd;
  double scale, offset;
  Filter filter;
  Edge edge;
  friend bool operator==(const KernelKey&, const KernelKey&) = default;
};

std::shared_ptr<const Kernel> buildKernel(const KernelKey& key) {
  const int count = key.targetEnd - key.targetBegin;
  // A target pixel wider than four times the whole source reads it as if it were that wide: its
  // weights are nearly flat over the source by then, and the loops below stay bounded.
  const double stretch = key.scale < 1 ? std::min(1 / key.scale, 4.0 * key.sourceLength + 8) : 1;
  const double support = (key.filter == Filter::lanczos3 ? 3.0 : 1.0) * stretch;
  const auto weightAt = [&](double x) {
    return key.filter == Filter::lanczos3 ? lanczos3(x / stretch) : tent(x / stretch);
  };

  // First the exact weights of every target index over the source indices it reads.
  struct Span {
    int first = 0;
    std::vector<double> weights;
  };
  std::vector<Span> spans(count);
  // Moving pictures need new weights every frame, so their sines are shared out too.
  parallelFor(count, 128, [&](int begin, int end) {
    std::vector<double> all;
    for (int i = begin; i < end; ++i) {
      const double u = (key.targetBegin + i + 0.5 - key.offset) / key.scale - 0.5;
      Span& span = spans[i];
      if (!(u + support >= 0 && u - support <= key.sourceLength - 1)) {
        // Wholly before or after the source: nothing, or the edge pixel when edges continue.
        if (key.edge == Edge::clamp) {
          span.first = u < 0 ? 0 : key.sourceLength - 1;
          span.weights = {1.0};
        }
        continue;
      }
      const auto lo = static_cast<long long>(std::ceil(u - support));
      const auto hi = static_cast<long long>(std::floor(u + support));
      all.resize(static_cast<std::size_t>(hi - lo + 1));
      double total = 0;
      for (long long j = lo; j <= hi; ++j) {
        total += all[static_cast<std::size_t>(j - lo)] = weightAt(static_cast<double>(j) - u);
      }
      const long long first = std::clamp<long long>(lo, 0, key.sourceLength - 1);
      const long long last = std::clamp<long long>(hi, 0, key.sourceLength - 1);
      if (std::abs(total) < 1e-12 || last < first) continue;
      span.first = static_cast<int>(first);
      span.weights.assign(static_cast<std::size_t>(last - first + 1), 0.0);
      for (long long j = lo; j <= hi; ++j) {
        const double w = all[static_cast<std::size_t>(j - lo)] / total;
        if (j < 0 || j >= key.sourceLength) {
          if (key.edge == Edge::transparent) continue;
          span.weights[static_cast<std::size_t>(std::clamp<long long>(j, first, last) - first)] +=
              w;
        } else {
          span.weights[static_cast<std::size_t>(j - first)] += w;
        }
      }
    }
  });
  int taps = 1;
  for (const Span& span : spans) taps = std::max(taps, static_cast<int>(span.weights.size()));

  // Then one common number of taps, shifted to stay inside the source, in fixed point.
  auto kernel = std::make_shared<Kernel>();
  kernel->taps = taps;
  kernel->pairs = (taps + 1) / 2;
  kernel->start.assign(count, 0);
  kernel->empty.assign(count, 1);
  kernel->coefs.assign(static_cast<std::size_t>(count) * taps, 0);
  kernel->packed.assign(static_cast<std::size_t>(count) * kernel->pairs, 0);
  kernel->sourceBegin = key.sourceLength;
  kernel->sourceEnd = 0;
  const double one = 1 << kCoefBits;
  for (int i = 0; i < count; ++i) {
    const Span& span = spans[i];
    if (span.weights.empty()) continue;
    const int start = std::clamp(span.first, 0, key.sourceLength - taps);
    std::int32_t* c = kernel->coefs.data() + static_cast<std::size_t>(i) * taps;
    double sum = 0;
    int largest = 0;
    std::int32_t quantizedSum = 0;
    for (std::size_t j = 0; j < span.weights.size(); ++j) {
      const int slot = span.first + static_cast<int>(j) - start;
      c[slot] = static_cast<std::int32_t>(std::lround(span.weights[j] * one));
      sum += span.weights[j];
      quantizedSum += c[slot];
      if (std::abs(c[slot]) > std::abs(c[largest])) largest = slot;
    }
    // The rounding error goes to the largest weight, so that flat areas stay exactly flat.
    c[largest] += static_cast<std::int32_t>(std::lround(sum * one)) - quantizedSum;
    bool any = false;
    for (int t = 0; t < taps; ++t) any = any || c[t] != 0;
    if (!any) continue;
    kernel->empty[i] = 0;
    kernel->start[i] = start;
    kernel->sourceBegin = std::min(kernel->sourceBegin, start);
    kernel->sourceEnd = std::max(kernel->sourceEnd, start + taps);
    std::uint32_t* p = kernel->packed.data() + static_cast<std::size_t>(i) * kernel->pairs;
    for (int t = 0; t < taps; t += 2) {
      const std::int32_t second = t + 1 < taps ? c[t + 1] : 0;
      p[t / 2] = static_cast<std::uint16_t>(c[t]) |
                 (static_cast<std::uint32_t>(static_cast<std::uint16_t>(second)) << 16);
    }
  }
  if (kernel->sourceEnd <= kernel->sourceBegin) {
    kernel->sourceBegin = kernel->sourceEnd = 0;
    return kernel;
  }
  // Indices without weights read harmless pixels inside the range that is read anyway.
  for (int i = 0; i < count; ++i) {
    if (kernel->empty[i]) kernel->start[i] = kernel->sourceBegin;
  }
  return kernel;
}

// Kernels recently used, most recent first. Guarded by kernelMutex.
std::mutex kernelMutex;
std::vector<std::pair<KernelKey, std::shared_ptr<const Kernel>>> kernelCache;
constexpr std::size_t kKernelCacheSize = 32;

std::shared_ptr<const Kernel> kernelFor(const KernelKey& key) {
  {
    std::lock_guard lock(kernelMutex);
    for (auto it = kernelCache.begin(); it != kernelCache.end(); ++it) {
      if (it->first == key) {
        std::rotate(kernelCache.begin(), it, it + 1);
        return kernelCache.front().second;
      }
    }
  }
  auto kernel = buildKernel(key);
  std::lock_guard lock(kernelMutex);
  kernelCache.insert(kernelCache.begin(), {key, kernel});
  if (kernelCache.size() > kKernelCacheSize) kernelCache.pop_back();
  return kernel;
}

#if BRIMLET_ENGINE_AVX2
// The vertical pass below, 32 values at a time; returns how many values it did.
BRIMLET_ENGINE_TARGET_AVX2 int verticalPassAvx2(const std::uint8_t* const* rows,
                                                const std::uint32_t* packed, int taps, int values,
                                                std::int16_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i round = _mm256_set1_epi32(1 << (kVerticalShift - 1));
  int i = 0;
  for (; i + 32 <= values; i += 32) {
    __m256i a0 = round, a1 = round, a2 = round, a3 = round;
    for (int k = 0; k < taps; k += 2) {
      const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
      const __m256i r1 = k + 1 < taps
                             ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i))
                             : zero;
      const __m256i c = _mm256_set1_epi32(static_cast<int>(packed[k / 2]));
      const __m256i lo = _mm256_unpacklo_epi8(r0, r1);
      const __m256i hi = _mm256_unpackhi_epi8(r0, r1);
      a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), c));
      a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), c));
      a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), c));
      a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), c));
    }
    // Unpacking works within 128-bit lanes: a0 holds values 0-3 and 16-19, a1 4-7 and 20-23,
    // a2 8-11 and 24-27, a3 12-15 and 28-31.
    const __m256i p01 = _mm256_packs_epi32(_mm256_srai_epi32(a0, kVerticalShift),
                                           _mm256_srai_epi32(a1, kVerticalShift));
    const __m256i p23 = _mm256_packs_epi32(_mm256_srai_epi32(a2, kVerticalShift),
                                           _mm256_srai_epi32(a3, kVerticalShift));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_permute2x128_si256(p01, p23, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16),
                        _mm256_permute2x128_si256(p01, p23, 0x31));
  }
  return i;
}
#endif

// One target row from `taps` source rows: the vertical pass over `values` bytes into the 16-bit
// intermediate.
void verticalPass(const std::uint8_t* const* rows, const std::int32_t* coefs,
                  const std::uint32_t* packed, int taps, int values, std::int16_t* out) {
  int i = 0;
#if BRIMLET_ENGINE_AVX2
  if (hasAvx2()) i = verticalPassAvx2(rows, packed, taps, values, out);
#endif
#if BRIMLET_ENGINE_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi32(1 << (kVerticalShift - 1));
  for (; i + 16 <= values; i += 16) {
    __m128i a0 = round, a1 = round, a2 = round, a3 = round;
    for (int k = 0; k < taps; k += 2) {
      const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
      const __m128i r1 =
          k + 1 < taps ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i)) : zero;
      const __m128i c = _mm_set1_epi32(static_cast<int>(packed[k / 2]));
      const __m128i lo = _mm_unpacklo_epi8(r0, r1);
      const __m128i hi = _mm_unpackhi_epi8(r0, r1);
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), c));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), c));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), c));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), c));
    }
    a0 = _mm_srai_epi32(a0, kVerticalShift);
    a1 = _mm_srai_epi32(a1, kVerticalShift);
    a2 = _mm_srai_epi32(a2, kVerticalShift);
    a3 = _mm_srai_epi32(a3, kVerticalShift);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a0, a1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_packs_epi32(a2, a3));
  }
#else
  (void)packed;
#endif
  for (; i < values; ++i) {
    std::int32_t acc = 1 << (kVerticalShift - 1);
    for (int k = 0; k < taps; ++k) acc += rows[k][i] * coefs[k];
    out[i] = static_cast<std::int16_t>(std::clamp(acc >> kVerticalShift, -32768, 32767));
  }
}

inline std::uint32_t finishPixel(const std::int32_t acc[4]) {
  std::uint8_t c[4];
  for (int ch = 0; ch < 4; ++ch) {
    c[ch] = static_cast<std::uint8_t>(
        std::clamp((acc[ch] + (1 << (kHorizontalShift - 1))) >> kHorizontalShift, 0, 255));
  }
  // Ringing may lift a colour above its alpha, which premultiplied pixels cannot hold.
  for (int ch = 0; ch < 3; ++ch) c[ch] = std::min(c[ch], c[3]);
  std::uint32_t v;
  std::memcpy(&v, c, 4);
  return v;
}

#if BRIMLET_ENGINE_AVX2
// One target pixel of the horizontal pass, four taps at a time: the low lane takes the first two
// of them, the high lane the other two, and the lanes are added at the end.
BRIMLET_ENGINE_TARGET_AVX2 inline __m128i horizontalPixelAvx2(const std::int16_t* p,
                                                              const std::uint32_t* c, int taps) {
  const __m256i spread = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  __m256i wide = _mm256_setzero_si256();
  int k = 0;
  for (; k + 4 <= taps; k += 4) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k * 4));
    const __m256i pairs = _mm256_unpacklo_epi16(v, _mm256_srli_si256(v, 8));
    const __m256i coefs = _mm256_permutevar8x32_epi32(
        _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + k / 2))),
        spread);
    wide = _mm256_add_epi32(wide, _mm256_madd_epi16(pairs, coefs));
  }
  __m128i acc = _mm_add_epi32(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
  acc = _mm_add_epi32(acc, _mm_set1_epi32(1 << (kHorizontalShift - 1)));
  for (; k + 1 < taps; k += 2) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * 4));
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(pairs, _mm_set1_epi32(static_cast<int>(c[k / 2]))));
  }
  if (k < taps) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k * 4));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(v, _mm_setzero_si128()),
                                            _mm_set1_epi32(static_cast<int>(c[k / 2]))));
  }
  return _mm_srai_epi32(acc, kHorizontalShift);
}

// The horizontal pass below, four target pixels at a time; returns how many pixels it did.
BRIMLET_ENGINE_TARGET_AVX2 int horizontalPassAvx2(const std::int16_t* inter, const Kernel& kx,
                                                  int sourceBegin, int count, std::uint32_t* out) {
  int x = 0;
  for (; x + 4 <= count; x += 4) {
    __m128i pixels[4];
    for (int j = 0; j < 4; ++j) {
      const int i = x + j;
      pixels[j] =
          horizontalPixelAvx2(inter + static_cast<std::ptrdiff_t>(kx.start[i] - sourceBegin) * 4,
                              kx.packed.data() + static_cast<std::size_t>(i) * kx.pairs, kx.taps);
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(pixels[0], pixels[1]),
                                           _mm_packs_epi32(pixels[2], pixels[3]));
    __m128i alpha = _mm_srli_epi32(bytes, 24);
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_min_epu8(bytes, alpha));
  }
  return x;
}
#endif

#if BRIMLET_ENGINE_AVX2
// Four target rows at once: their intermediate rows interleaved column by column (for each
// source column, the four channels of row 0, then of rows 1, 2 and 3), so that one load holds
// the same column of all four rows and every multiply-add serves four target pixels that share
// their weights. The sums are the ones horizontalPass makes, pixel for pixel.
constexpr int kGroupRows = 4;

BRIMLET_ENGINE_TARGET_AVX2 void interleaveRowsAvx2(const std::int16_t* const* rows, int columns,
                                                   std::int16_t* out) {
  int c = 0;
  for (; c + 4 <= columns; c += 4) {
    // A 4 x 4 transpose of 64-bit pixels: four columns of each row in, four rows of each column
    // out.
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[0] + c * 4));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[1] + c * 4));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2] + c * 4));
    const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[3] + c * 4));
    const __m256i ab0 = _mm256_unpacklo_epi64(a, b), ab1 = _mm256_unpackhi_epi64(a, b);
    const __m256i de0 = _mm256_unpacklo_epi64(d, e), de1 = _mm256_unpackhi_epi64(d, e);
    __m256i* o = reinterpret_cast<__m256i*>(out + c * 16);
    _mm256_storeu_si256(o + 0, _mm256_permute2x128_si256(ab0, de0, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(ab1, de1, 0x20));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(ab0, de0, 0x31));
    _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(ab1, de1, 0x31));
  }
  for (; c < columns; ++c) {
    for (int j = 0; j < kGroupRows; ++j) std::memcpy(out + c * 16 + j * 4, rows[j] + c * 4, 8);
  }
}

BRIMLET_ENGINE_TARGET_AVX2 void horizontalGroupAvx2(const std::int16_t* group, const Kernel& kx,
                                                    int sourceBegin, int count,
                                                    std::uint32_t* const* out) {
  const int taps = kx.taps;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i round = _mm256_set1_epi32(1 << (kHorizontalShift - 1));
  for (int x = 0; x < count; ++x) {
    const std::int16_t* p = group + static_cast<std::ptrdiff_t>(kx.start[x] - sourceBegin) * 16;
    const std::uint32_t* c = kx.packed.data() + static_cast<std::size_t>(x) * kx.pairs;
    // Lanes: rows 0 and 2 in `even`, rows 1 and 3 in `odd`, each as four 32-bit channels.
    __m256i even = round, odd = round;
    for (int k = 0; k < taps; k += 2) {
      const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k * 16));
      const __m256i v1 =
          k + 1 < taps ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + (k + 1) * 16))
                       : zero;
      const __m256i w = _mm256_set1_epi32(static_cast<int>(c[k / 2]));
      even = _mm256_add_epi32(even, _mm256_madd_epi16(_mm256_unpacklo_epi16(v0, v1), w));
      odd = _mm256_add_epi32(odd, _mm256_madd_epi16(_mm256_unpackhi_epi16(v0, v1), w));
    }
    even = _mm256_srai_epi32(even, kHorizontalShift);
    odd = _mm256_srai_epi32(odd, kHorizontalShift);
    // Per lane: the two rows' pixels as bytes, each clamped to its alpha.
    const __m256i words = _mm256_packs_epi32(even, odd);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    __m256i alpha = _mm256_srli_epi32(bytes, 24);
    alpha = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 8));
    alpha = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
    const __m256i pixels = _mm256_min_epu8(bytes, alpha);
    out[0][x] = static_cast<std::uint32_t>(_mm256_extract_epi32(pixels, 0));
    out[1][x] = static_cast<std::uint32_t>(_mm256_extract_epi32(pixels, 1));
    out[2][x] = static_cast<std::uint32_t>(_mm256_extract_epi32(pixels, 4));
    out[3][x] = static_cast<std::uint32_t>(_mm256_extract_epi32(pixels, 5));
  }
}
#endif

// One target row from the intermediate row (starting at source column `sourceBegin`).
void horizontalPass(const std::int16_t* inter, const Kernel& kx, int sourceBegin, int count,
                    std::uint32_t* out) {
  const int taps = kx.taps;
  int x = 0;
#if BRIMLET_ENGINE_AVX2
  if (hasAvx2()) x = horizontalPassAvx2(inter, kx, sourceBegin, count, out);
#endif
#if BRIMLET_ENGINE_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi32(1 << (kHorizontalShift - 1));
  const auto pixel = [&](int i) {
    const std::int16_t* p = inter + static_cast<std::ptrdiff_t>(kx.start[i] - sourceBegin) * 4;
    const std::uint32_t* c = kx.packed.data() + static_cast<std::size_t>(i) * kx.pairs;
    __m128i acc = round;
    int k = 0;
    for (; k + 1 < taps; k += 2) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * 4));
      const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
      acc = _mm_add_epi32(acc, _mm_madd_epi16(pairs, _mm_set1_epi32(static_cast<int>(c[k / 2]))));
    }
    if (k < taps) {
      const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k * 4));
      acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(v, zero),
                                              _mm_set1_epi32(static_cast<int>(c[k / 2]))));
    }
    return _mm_srai_epi32(acc, kHorizontalShift);
  };
  for (; x + 4 <= count; x += 4) {
    const __m128i p01 = _mm_packs_epi32(pixel(x), pixel(x + 1));
    const __m128i p23 = _mm_packs_epi32(pixel(x + 2), pixel(x + 3));
    const __m128i bytes = _mm_packus_epi16(p01, p23);
    __m128i alpha = _mm_srli_epi32(bytes, 24);
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_min_epu8(bytes, alpha));
  }
#endif
  for (; x < count; ++x) {
    const std::int16_t* p = inter + static_cast<std::ptrdiff_t>(kx.start[x] - sourceBegin) * 4;
    const std::int32_t* c = kx.coefs.data() + static_cast<std::size_t>(x) * taps;
    std::int32_t acc[4] = {0, 0, 0, 0};
    for (int k = 0; k < taps; ++k) {
      for (int ch = 0; ch < 4; ++ch) acc[ch] += p[k * 4 + ch] * c[k];
    }
    out[x] = finishPixel(acc);
  }
}

void clearArea(Image& target, QRect area) { fill(target, area, Pixel{}); }

}  // namespace

void resample(const Image& source, Image& target, const AxisMap& map, QRect area, Filter filter,
              Edge edge) {
  area &= target.rect();
  if (area.isEmpty()) return;
  const bool valid = std::isfinite(map.scaleX) && std::isfinite(map.scaleY) && map.scaleX > 0 &&
                     map.scaleY > 0 && std::isfinite(map.offsetX) && std::isfinite(map.offsetY);
  if (source.isNull() || !valid) {
    clearArea(target, area);
    return;
  }
  if (map.scaleX == 1 && map.scaleY == 1 && map.offsetX == std::floor(map.offsetX) &&
      map.offsetY == std::floor(map.offsetY) && std::abs(map.offsetX) < 1e9 &&
      std::abs(map.offsetY) < 1e9) {
    // Whole-pixel moves sample every pixel at its centre, where both filters are exact.
    const QPoint shift(static_cast<int>(map.offsetX), static_cast<int>(map.offsetY));
    copyInto(crop(source, area.translated(-shift), edge), target, area.topLeft());
    return;
  }
  const auto kx = kernelFor(
      {source.width(), area.left(), area.right() + 1, map.scaleX, map.offsetX, filter, edge});
  const auto ky = kernelFor(
      {source.height(), area.top(), area.bottom() + 1, map.scaleY, map.offsetY, filter, edge});
  if (kx->sourceEnd <= kx->sourceBegin || ky->sourceEnd <= ky->sourceBegin) {
    clearArea(target, area);
    return;
  }

  // Detach once here: the workers below write through raw pointers.
  std::uint8_t* targetBits = target.mutableBits();
  const qsizetype targetStride = target.bytesPerLine();
  const std::uint8_t* sourceBits = source.bits();
  const qsizetype sourceStride = source.bytesPerLine();
  const int columns = kx->sourceEnd - kx->sourceBegin;
  const int values = columns * 4;
  const long long rowCost = static_cast<long long>(values) * ky->taps +
                            static_cast<long long>(area.width()) * 4 * kx->taps;
  const int grain = static_cast<int>(std::clamp<long long>(400000 / std::max(1LL, rowCost), 1, 64));

  parallelFor(area.height(), grain, [&](int begin, int end) {
    std::vector<std::int16_t> inter(static_cast<std::size_t>(values) + 8);
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(ky->taps));
    const auto outRow = [&](int r) {
      return reinterpret_cast<std::uint32_t*>(targetBits + (area.top() + r) * targetStride) +
             area.left();
    };
    const auto vertical = [&](int r, std::int16_t* into) {
      for (int k = 0; k < ky->taps; ++k) {
        rows[k] = sourceBits + (ky->start[r] + k) * sourceStride +
                  static_cast<std::ptrdiff_t>(kx->sourceBegin) * 4;
      }
      verticalPass(rows.data(), ky->coefs.data() + static_cast<std::size_t>(r) * ky->taps,
                   ky->packed.data() + static_cast<std::size_t>(r) * ky->pairs, ky->taps, values,
                   into);
    };
#if BRIMLET_ENGINE_AVX2
    const bool grouped = hasAvx2() && end - begin >= kGroupRows;
    std::vector<std::int16_t> groupRows, group;
    if (grouped) {
      groupRows.resize((static_cast<std::size_t>(values) + 8) * kGroupRows);
      group.resize(static_cast<std::size_t>(values) * kGroupRows + 16);
    }
#endif
    for (int r = begin; r < end; ++r) {
#if BRIMLET_ENGINE_AVX2
      if (grouped && r + kGroupRows <= end &&
          std::none_of(ky->empty.begin() + r, ky->empty.begin() + r + kGroupRows,
                       [](std::uint8_t e) { return e != 0; })) {
        const std::int16_t* each[kGroupRows];
        std::uint32_t* outs[kGroupRows];
        for (int j = 0; j < kGroupRows; ++j) {
          std::int16_t* into = groupRows.data() + (static_cast<std::size_t>(values) + 8) * j;
          vertical(r + j, into);
          each[j] = into;
          outs[j] = outRow(r + j);
        }
        interleaveRowsAvx2(each, columns, group.data());
        horizontalGroupAvx2(group.data(), *kx, kx->sourceBegin, area.width(), outs);
        r += kGroupRows - 1;
        continue;
      }
#endif
      std::uint32_t* out = outRow(r);
      if (ky->empty[r]) {
        std::fill_n(out, area.width(), 0u);
        continue;
      }
      vertical(r, inter.data());
      horizontalPass(inter.data(), *kx, kx->sourceBegin, area.width(), out);
    }
  });
}

Image resize(const Image& source, QSize size, Filter filter) {
  if (source.isNull() || size.isEmpty()) return {};
  Image result(size);
  resample(source, result,
           {static_cast<double>(size.width()) / source.width(),
            static_cast<double>(size.height()) / source.height(), 0, 0},
           result.rect(), filter, Edge::clamp);
  return result;
}

Image lanczosScale(const Image& source, double scale, double aspectRatio) {
  if (source.isNull() || !(scale > 0) || !(aspectRatio > 0)) return {};
  const double w = std::round(source.width() * scale * aspectRatio);
  const double h = std::round(source.height() * scale);
  if (!std::isfinite(w) || !std::isfinite(h) || w > 65535 || h > 65535) return {};
  return resize(source, QSize(std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h))));
}

void transform(const Image& source, Image& target, const QTransform& map, QRect area, Edge edge) {
  area &= target.rect();
  if (area.isEmpty()) return;
  bool invertible = false;
  const QTransform inverse = map.inverted(&invertible);
  if (source.isNull() || !invertible) {
    clearArea(target, area);
    return;
  }
  std::uint8_t* targetBits = target.mutableBits();
  const qsizetype targetStride = target.bytesPerLine();
  const std::uint8_t* sourceBits = source.bits();
  const qsizetype sourceStride = source.bytesPerLine();
  const int w = source.width(), h = source.height();

  const auto fetch = [&](int x, int y) -> std::uint32_t {
    if (x < 0 || y < 0 || x >= w || y >= h) {
      if (edge == Edge::transparent) return 0;
      x = std::clamp(x, 0, w - 1);
      y = std::clamp(y, 0, h - 1);
    }
    std::uint32_t v;
    std::memcpy(&v, sourceBits + y * sourceStride + static_cast<std::ptrdiff_t>(x) * 4, 4);
    return v;
  };

  parallelFor(area.height(), 16, [&](int begin, int end) {
    for (int r = begin; r < end; ++r) {
      const int y = area.top() + r;
      auto* out = reinterpret_cast<std::uint32_t*>(targetBits + y * targetStride);
      for (int x = area.left(); x <= area.right(); ++x) {
        const QPointF s = inverse.map(QPointF(x + 0.5, y + 0.5)) - QPointF(0.5, 0.5);
        if (!(std::abs(s.x()) < 1e6 && std::abs(s.y()) < 1e6)) {
          out[x] = 0;
          continue;
        }
        const double fx0 = std::floor(s.x()), fy0 = std::floor(s.y());
        const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
        const auto fx = static_cast<std::uint32_t>(std::lround((s.x() - fx0) * 256));
        const auto fy = static_cast<std::uint32_t>(std::lround((s.y() - fy0) * 256));
        const std::uint32_t p00 = fetch(x0, y0), p10 = fetch(x0 + 1, y0);
        const std::uint32_t p01 = fetch(x0, y0 + 1), p11 = fetch(x0 + 1, y0 + 1);
        std::uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const std::uint32_t top =
              ((p00 >> shift) & 255) * (256 - fx) + ((p10 >> shift) & 255) * fx;
          const std::uint32_t bottom =
              ((p01 >> shift) & 255) * (256 - fx) + ((p11 >> shift) & 255) * fx;
          result |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
        }
        out[x] = result;
      }
    }
  });
}

}  // namespace brimlet::engine
