#include "render/engine/resample_kernel.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "render/engine/parallel.h"
#include "render/engine/simd.h"

namespace brimlet::engine::detail {
namespace {

double tent(double x) { return std::max(0.0, 1.0 - std::abs(x)); }

// lanczos3((x + k) / stretch) for k = 0, 1, ... into `weights`: the sines of each next tap come
// from those of the one before by the angle-sum formulas, four sines and cosines per target
// index instead of two sines per tap, as moving pictures need new weights every frame.
void lanczosRun(double x, double stretch, std::vector<double>& weights) {
  const double pi = std::numbers::pi;
  const double step = pi / stretch;
  double a = pi * x / stretch;
  double s1 = std::sin(a), c1 = std::cos(a), s3 = std::sin(a / 3), c3 = std::cos(a / 3);
  const double sinStep = std::sin(step), cosStep = std::cos(step);
  const double sinThird = std::sin(step / 3), cosThird = std::cos(step / 3);
  for (double& w : weights) {
    const double m = std::abs(a);
    w = m < pi * 1e-9 ? 1.0 : m >= 3 * pi ? 0.0 : 3.0 * s1 * s3 / (a * a);
    const double n1 = s1 * cosStep + c1 * sinStep, n3 = s3 * cosThird + c3 * sinThird;
    c1 = c1 * cosStep - s1 * sinStep;
    c3 = c3 * cosThird - s3 * sinThird;
    s1 = n1;
    s3 = n3;
    a += step;
  }
}

std::shared_ptr<const Kernel> buildKernel(const KernelKey& key) {
  const int count = key.targetEnd - key.targetBegin;
  // A target pixel wider than four times the whole source reads it as if it were that wide: its
  // weights are nearly flat over the source by then, and the loops below stay bounded.
  const double stretch = key.scale < 1 ? std::min(1 / key.scale, 4.0 * key.sourceLength + 8) : 1;
  const double support = (key.filter == Filter::lanczos3 ? 3.0 : 1.0) * stretch;
  const auto weightAt = [&](double x) { return tent(x / stretch); };

  // First the exact weights of every target index over the source indices it reads.
  struct Span {
    int first = 0;
    std::vector<double> weights;
  };
  std::vector<Span> spans(count);
  // Moving pictures need new weights every frame, so they are shared out too.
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
      if (key.filter == Filter::lanczos3) {
        lanczosRun(static_cast<double>(lo) - u, stretch, all);
      } else {
        for (long long j = lo; j <= hi; ++j) {
          all[static_cast<std::size_t>(j - lo)] = weightAt(static_cast<double>(j) - u);
        }
      }
      double total = 0;
      for (const double w : all) total += w;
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
  kernel->wideTaps = taps <= 2 ? 2 : taps <= 4 ? 4 : taps <= 8 ? 8 : (taps + 15) / 16 * 16;
  kernel->wide.assign(static_cast<std::size_t>(count) * kernel->wideTaps, 0);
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
    std::copy(c, c + taps,
              kernel->wide.begin() + static_cast<std::ptrdiff_t>(i) * kernel->wideTaps);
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

}  // namespace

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

namespace {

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

}  // namespace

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

}  // namespace brimlet::engine::detail
