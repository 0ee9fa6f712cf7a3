#include "render/engine/blur.h"

#include "render/engine/parallel.h"
#include "render/engine/simd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace brimlet::engine {
namespace {

// Blurs work on 16-bit values: the 8-bit components with 7 fraction bits, so that several passes
// round without drifting.
constexpr int kFractionBits = 7;
constexpr int kWeightBits = 7;  // bilinear weights of the multi-pass blurs, per axis

// Plane buffers a thread keeps between calls, so that blurring large frames does not fault in
// fresh pages every time: at most two, the largest recently given back.
class BufferPool {
 public:
  std::unique_ptr<std::uint16_t[]> take(std::size_t size, std::size_t& capacity) {
    for (auto it = free_.begin(); it != free_.end(); ++it) {
      if (it->first >= size) {
        capacity = it->first;
        auto buffer = std::move(it->second);
        free_.erase(it);
        return buffer;
      }
    }
    capacity = size;
    return std::make_unique_for_overwrite<std::uint16_t[]>(size);
  }

  void giveBack(std::size_t capacity, std::unique_ptr<std::uint16_t[]> buffer) {
    if (free_.size() >= 2) {
      auto smallest =
          std::min_element(free_.begin(), free_.end(),
                           [](const auto& a, const auto& b) { return a.first < b.first; });
      if (smallest->first >= capacity) return;
      free_.erase(smallest);
    }
    free_.emplace_back(capacity, std::move(buffer));
  }

 private:
  std::vector<std::pair<std::size_t, std::unique_ptr<std::uint16_t[]>>> free_;
};

thread_local BufferPool bufferPool;

// Pixels as 16-bit values, rows packed. Made and dropped on one thread.
struct Plane {
  Plane(int w, int h, int c) : width(w), height(h), channels(c) {
    data = bufferPool.take(static_cast<std::size_t>(w) * h * c, capacity);
  }
  ~Plane() {
    if (data) bufferPool.giveBack(capacity, std::move(data));
  }
  Plane(Plane&&) noexcept = default;
  Plane& operator=(Plane&&) noexcept = default;

  std::size_t rowValues() const { return static_cast<std::size_t>(width) * channels; }
  std::uint16_t* row(int y) { return data.get() + rowValues() * y; }
  const std::uint16_t* row(int y) const { return data.get() + rowValues() * y; }

  int width, height, channels;
  std::size_t capacity = 0;
  std::unique_ptr<std::uint16_t[]> data;
};

// The pixels of an image or mask in a plane with `mx` pixels left and right of them and `my`
// above and below, filled as `edge` says.
Plane load(const std::uint8_t* bits, qsizetype stride, int w, int h, int channels, int mx, int my,
           Edge edge) {
  Plane plane(w + 2 * mx, h + 2 * my, channels);
  const int inner = w * channels, side = mx * channels;
  const bool clamp = edge == Edge::clamp;
  parallelFor(plane.height, 32, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      std::uint16_t* out = plane.row(y);
      const int sy = y - my;
      if ((sy < 0 || sy >= h) && !clamp) {
        std::fill_n(out, plane.rowValues(), 0);
        continue;
      }
      const std::uint8_t* in = bits + std::clamp(sy, 0, h - 1) * stride;
      std::uint16_t* middle = out + side;
      for (int i = 0; i < inner; ++i) {
        middle[i] = static_cast<std::uint16_t>(in[i] << kFractionBits);
      }
      for (int x = 0; x < mx; ++x) {
        for (int c = 0; c < channels; ++c) {
          out[x * channels + c] = clamp ? middle[c] : 0;
          middle[inner + x * channels + c] = clamp ? middle[inner - channels + c] : 0;
        }
      }
    }
  });
  return plane;
}

void store(const Plane& plane, int mx, int my, std::uint8_t* bits, qsizetype stride, int w, int h) {
  const int values = w * plane.channels;
  parallelFor(h, 32, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint16_t* in = plane.row(y + my) + static_cast<std::size_t>(mx) * plane.channels;
      std::uint8_t* out = bits + y * stride;
      for (int i = 0; i < values; ++i) {
        const int v = (in[i] + (1 << (kFractionBits - 1))) >> kFractionBits;
        out[i] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
      }
    }
  });
}

// ---- Gaussian ----

// Radii of three box passes whose variances add up to sigma squared (two box widths, mixed).
std::vector<int> boxRadii(double sigma) {
  constexpr int n = 3;
  const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m =
      (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
  const int smaller = std::clamp(static_cast<int>(std::lround(m)), 0, n);
  std::vector<int> radii;
  for (int i = 0; i < n; ++i) radii.push_back(((i < smaller ? lower : upper) - 1) / 2);
  return radii;
}

// The lines of a blur run down `count` neighbouring values at once: `n` steps `stride` values
// apart (the columns of a strip, or the channels of a row's pixels). Outside the line the values
// are 0, or those of its ends when clamped.
struct Lines {
  const std::uint16_t* in;
  std::uint16_t* out;
  int n, count, stride;
  bool clamp;

  const std::uint16_t* at(int i) const {
    if (i < 0) return clamp ? in : nullptr;
    if (i >= n) return clamp ? in + static_cast<std::ptrdiff_t>(n - 1) * stride : nullptr;
    return in + static_cast<std::ptrdiff_t>(i) * stride;
  }
};

// One box pass of radius r. `sums` holds `count` values of scratch. A fixed `Count` (the channels
// of a row's pixels) lets the compiler unroll the short inner loops.
template <int Count = 0>
void boxPass(const Lines& l, int r, std::uint32_t* sums) {
  const int count = Count > 0 ? Count : l.count;
  std::fill_n(sums, count, 0u);
  for (int k = -r; k <= r; ++k) {
    if (const std::uint16_t* p = l.at(k)) {
      for (int j = 0; j < count; ++j) sums[j] += p[j];
    }
  }
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
#if BRIMLET_ENGINE_SSE2
  if constexpr (Count == 4) {
    // One pixel's four sums in a register.
    const __m128i zero = _mm_setzero_si128();
    const __m128 factor = _mm_set1_ps(scale), half = _mm_set1_ps(0.5f);
    const auto widen = [&](const std::uint16_t* p) {
      return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    };
    __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums));
    for (int i = 0; i < l.n; ++i) {
      const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sum), factor), half);
      const __m128i q = _mm_cvttps_epi32(v);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(l.out + static_cast<std::ptrdiff_t>(i) * 4),
                       _mm_packs_epi32(q, q));
      if (const std::uint16_t* entering = l.at(i + r + 1)) {
        sum = _mm_add_epi32(sum, widen(entering));
      }
      if (const std::uint16_t* leaving = l.at(i - r)) sum = _mm_sub_epi32(sum, widen(leaving));
    }
    return;
  }
#endif
  for (int i = 0; i < l.n; ++i) {
    std::uint16_t* o = l.out + static_cast<std::ptrdiff_t>(i) * l.stride;
    for (int j = 0; j < count; ++j) {
      o[j] = static_cast<std::uint16_t>(static_cast<float>(sums[j]) * scale + 0.5f);
    }
    const std::uint16_t* entering = l.at(i + r + 1);
    const std::uint16_t* leaving = l.at(i - r);
    if (entering) {
      for (int j = 0; j < count; ++j) sums[j] += entering[j];
    }
    if (leaving) {
      for (int j = 0; j < count; ++j) sums[j] -= leaving[j];
    }
  }
}

// Half of a normalised Gaussian kernel (weights for offsets 0 to radius) in 12-bit fixed point.
std::vector<std::uint32_t> gaussianWeights(double sigma) {
  const int radius = blurMargin(sigma);
  std::vector<double> w(static_cast<std::size_t>(radius) + 1);
  double total = 0;
  for (int k = 0; k <= radius; ++k) {
    w[k] = std::exp(-0.5 * k * k / (sigma * sigma));
    total += k == 0 ? w[k] : 2 * w[k];
  }
  std::vector<std::uint32_t> q(w.size());
  std::int64_t sum = 0;
  for (int k = 0; k <= radius; ++k) {
    q[k] = static_cast<std::uint32_t>(std::lround(w[k] / total * 4096));
    sum += k == 0 ? q[k] : 2 * q[k];
  }
  q[0] = static_cast<std::uint32_t>(static_cast<std::int64_t>(q[0]) + 4096 - sum);
  return q;
}

// One pass of the exact kernel `w` (its half from offset 0 on). `sums` as for boxPass.
void convolvePass(const Lines& l, const std::vector<std::uint32_t>& w, std::uint32_t* sums) {
  const int radius = static_cast<int>(w.size()) - 1;
  for (int i = 0; i < l.n; ++i) {
    const std::uint16_t* centre = l.at(i);
    for (int j = 0; j < l.count; ++j) sums[j] = w[0] * centre[j];
    for (int k = 1; k <= radius; ++k) {
      const std::uint16_t* before = l.at(i - k);
      const std::uint16_t* after = l.at(i + k);
      if (before) {
        for (int j = 0; j < l.count; ++j) sums[j] += w[k] * before[j];
      }
      if (after) {
        for (int j = 0; j < l.count; ++j) sums[j] += w[k] * after[j];
      }
    }
    std::uint16_t* o = l.out + static_cast<std::ptrdiff_t>(i) * l.stride;
    for (int j = 0; j < l.count; ++j) o[j] = static_cast<std::uint16_t>((sums[j] + 2048) >> 12);
  }
}

void gaussianPlane(Plane& plane, double sigma, Edge edge) {
  const bool clamp = edge == Edge::clamp;
  const bool boxes = sigma >= 4;
  const std::vector<int> radii = boxes ? boxRadii(sigma) : std::vector<int>{};
  const std::vector<std::uint32_t> weights =
      boxes ? std::vector<std::uint32_t>{} : gaussianWeights(sigma);
  // Blurs `n` steps of `count` values in `data` through `scratch`; the result ends up in `data`.
  const auto blur = [&](std::uint16_t* data, std::uint16_t* scratch, int n, int count, int stride,
                        std::uint32_t* sums) {
    Lines forth{data, scratch, n, count, stride, clamp};
    Lines back{scratch, data, n, count, stride, clamp};
    if (boxes) {
      const auto pass = count == 4 && stride == 4 ? &boxPass<4> : &boxPass<>;
      pass(forth, radii[0], sums);
      pass(back, radii[1], sums);
      pass(forth, radii[2], sums);
    } else {
      convolvePass(forth, weights, sums);
    }
    for (int i = 0; i < n; ++i) {
      std::memcpy(data + static_cast<std::ptrdiff_t>(i) * stride,
                  scratch + static_cast<std::ptrdiff_t>(i) * stride,
                  static_cast<std::size_t>(count) * 2);
    }
  };
  const int channels = plane.channels;

  parallelFor(plane.height, 8, [&](int begin, int end) {
    std::vector<std::uint16_t> scratch(plane.rowValues());
    std::uint32_t sums[4];
    for (int y = begin; y < end; ++y) {
      blur(plane.row(y), scratch.data(), plane.width, channels, channels, sums);
    }
  });

  // Columns in strips, copied out so that the passes stay in the cache.
  constexpr int kStrip = 64;
  const int values = static_cast<int>(plane.rowValues());
  const int strips = (values + kStrip - 1) / kStrip;
  parallelFor(strips, 1, [&](int begin, int end) {
    std::vector<std::uint16_t> strip(static_cast<std::size_t>(kStrip) * plane.height);
    std::vector<std::uint16_t> scratch(strip.size());
    std::uint32_t sums[kStrip];
    for (int s = begin; s < end; ++s) {
      const int first = s * kStrip;
      const int count = std::min(kStrip, values - first);
      for (int y = 0; y < plane.height; ++y) {
        std::memcpy(strip.data() + static_cast<std::size_t>(y) * kStrip, plane.row(y) + first,
                    static_cast<std::size_t>(count) * 2);
      }
      blur(strip.data(), scratch.data(), plane.height, count, kStrip, sums);
      for (int y = 0; y < plane.height; ++y) {
        std::memcpy(plane.row(y) + first, strip.data() + static_cast<std::size_t>(y) * kStrip,
                    static_cast<std::size_t>(count) * 2);
      }
    }
  });
}

// ---- Multi-pass line blurs ----
//
// A box along a line of half-length r is the average of 2^K samples spaced 2r / 2^K apart. K
// passes build it: pass k averages two copies of the previous result moved by ±r / 2^k, and the
// moves of all passes add up to every sample position exactly once.

struct Tap {
  int offset;  // in pixels, along the axis
  int weight;  // of the second of the two neighbouring pixels, 0 to 128
};

Tap tapFor(double position) {
  double whole = std::floor(position);
  int weight = static_cast<int>(std::lround((position - whole) * (1 << kWeightBits)));
  if (weight == 1 << kWeightBits) {
    whole += 1;
    weight = 0;
  }
  return {static_cast<int>(whole), weight};
}

// out(p) = (in(p + d) + in(p - d)) / 2, bilinearly. Reads beyond the plane take its edge pixels;
// the margins absorb what that spoils.
void shiftAveragePass(const Plane& in, Plane& out, double dx, double dy) {
  const int w = in.width, h = in.height, channels = in.channels;
  const Tap ax = tapFor(dx), ay = tapFor(dy), bx = tapFor(-dx), by = tapFor(-dy);
  constexpr std::uint32_t one = 1 << kWeightBits;
  const std::uint32_t a00 = (one - ax.weight) * (one - ay.weight),
                      a10 = ax.weight * (one - ay.weight), a01 = (one - ax.weight) * ay.weight,
                      a11 = ax.weight * ay.weight;
  const std::uint32_t b00 = (one - bx.weight) * (one - by.weight),
                      b10 = bx.weight * (one - by.weight), b01 = (one - bx.weight) * by.weight,
                      b11 = bx.weight * by.weight;
  constexpr int shift = 2 * kWeightBits + 1;
  const int lo = std::max({0, -ax.offset, -bx.offset});
  const int hi = std::min({w, w - 1 - ax.offset, w - 1 - bx.offset});

  parallelFor(h, 16, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint16_t* ra0 = in.row(std::clamp(y + ay.offset, 0, h - 1));
      const std::uint16_t* ra1 = in.row(std::clamp(y + ay.offset + 1, 0, h - 1));
      const std::uint16_t* rb0 = in.row(std::clamp(y + by.offset, 0, h - 1));
      const std::uint16_t* rb1 = in.row(std::clamp(y + by.offset + 1, 0, h - 1));
      std::uint16_t* o = out.row(y);
      const auto edgePixel = [&](int x) {
        const int xa0 = std::clamp(x + ax.offset, 0, w - 1) * channels;
        const int xa1 = std::clamp(x + ax.offset + 1, 0, w - 1) * channels;
        const int xb0 = std::clamp(x + bx.offset, 0, w - 1) * channels;
        const int xb1 = std::clamp(x + bx.offset + 1, 0, w - 1) * channels;
        for (int c = 0; c < channels; ++c) {
          const std::uint32_t v = a00 * ra0[xa0 + c] + a10 * ra0[xa1 + c] + a01 * ra1[xa0 + c] +
                                  a11 * ra1[xa1 + c] + b00 * rb0[xb0 + c] + b10 * rb0[xb1 + c] +
                                  b01 * rb1[xb0 + c] + b11 * rb1[xb1 + c];
          o[x * channels + c] = static_cast<std::uint16_t>((v + (1u << (shift - 1))) >> shift);
        }
      };
      for (int x = 0; x < std::min(lo, w); ++x) edgePixel(x);
      if (lo < hi) {
        const std::uint16_t* pa0 = ra0 + ax.offset * channels;
        const std::uint16_t* pa1 = ra1 + ax.offset * channels;
        const std::uint16_t* pb0 = rb0 + bx.offset * channels;
        const std::uint16_t* pb1 = rb1 + bx.offset * channels;
        int i = lo * channels;
        const int last = hi * channels;
#if BRIMLET_ENGINE_SSE2
        // Values fit signed 16 bits and weights 15, so pairs of taps go through multiply-add.
        const auto pair = [](std::uint32_t first, std::uint32_t second) {
          return _mm_set1_epi32(static_cast<int>(first | (second << 16)));
        };
        const __m128i wa0 = pair(a00, a10), wa1 = pair(a01, a11);
        const __m128i wb0 = pair(b00, b10), wb1 = pair(b01, b11);
        const __m128i round = _mm_set1_epi32(1 << (shift - 1));
        const auto taps = [&](const std::uint16_t* p, __m128i weights, __m128i& low,
                              __m128i& high) {
          const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
          const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + channels));
          low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(first, second), weights));
          high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(first, second), weights));
        };
        for (; i + 8 <= last; i += 8) {
          __m128i low = round, high = round;
          taps(pa0 + i, wa0, low, high);
          taps(pa1 + i, wa1, low, high);
          taps(pb0 + i, wb0, low, high);
          taps(pb1 + i, wb1, low, high);
          const __m128i v =
              _mm_packs_epi32(_mm_srai_epi32(low, shift), _mm_srai_epi32(high, shift));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), v);
        }
#endif
        for (; i < last; ++i) {
          const std::uint32_t v = a00 * pa0[i] + a10 * pa0[i + channels] + a01 * pa1[i] +
                                  a11 * pa1[i + channels] + b00 * pb0[i] + b10 * pb0[i + channels] +
                                  b01 * pb1[i] + b11 * pb1[i + channels];
          o[i] = static_cast<std::uint16_t>((v + (1u << (shift - 1))) >> shift);
        }
      }
      for (int x = std::max(hi, lo); x < w; ++x) edgePixel(x);
    }
  });
}

// out(p) = (in(c + (p - c) f1) + in(c + (p - c) f2)) / 2, bilinearly, with c in plane pixels.
void scaleAveragePass(const Plane& in, Plane& out, QPointF center, double f1, double f2) {
  const int w = in.width, h = in.height, channels = in.channels;
  // Samples on one axis: the first of two neighbouring pixels (kept inside the plane) and the
  // weight of the second.
  const auto taps = [](int n, double c, double f) {
    std::vector<Tap> t(n);
    for (int i = 0; i < n; ++i) {
      Tap tap = tapFor(c + (i + 0.5 - c) * f - 0.5);
      if (tap.offset < 0) tap = {0, 0};
      if (tap.offset >= n - 1) tap = {n - 2, 1 << kWeightBits};
      t[i] = tap;
    }
    return t;
  };
  const std::vector<Tap> x1 = taps(w, center.x(), f1), x2 = taps(w, center.x(), f2);
  const std::vector<Tap> y1 = taps(h, center.y(), f1), y2 = taps(h, center.y(), f2);
  constexpr std::uint32_t one = 1 << kWeightBits;

  parallelFor(h, 16, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint16_t* a0 = in.row(y1[y].offset);
      const std::uint16_t* a1 = in.row(y1[y].offset + 1);
      const std::uint16_t* b0 = in.row(y2[y].offset);
      const std::uint16_t* b1 = in.row(y2[y].offset + 1);
      const std::uint32_t wa = y1[y].weight, wb = y2[y].weight;
      std::uint16_t* o = out.row(y);
      int x = 0;
#if BRIMLET_ENGINE_SSE2
      if (channels == 4) {
        const auto weights = [](std::uint32_t second) {
          return _mm_set1_epi32(static_cast<int>((one - second) | (second << 16)));
        };
        const __m128i va = weights(wa), vb = weights(wb);
        const __m128i half = _mm_set1_epi32(1 << (kWeightBits - 1));
        // One copy's sample of a pixel: the two rows mixed and rounded, then the two columns.
        const auto sample = [&](const std::uint16_t* r0, const std::uint16_t* r1, __m128i vertical,
                                std::uint32_t second) {
          const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0));
          const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1));
          __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), vertical);
          __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), vertical);
          lo = _mm_srai_epi32(_mm_add_epi32(lo, half), kWeightBits);
          hi = _mm_srai_epi32(_mm_add_epi32(hi, half), kWeightBits);
          const __m128i v = _mm_packs_epi32(lo, hi);
          return _mm_madd_epi16(_mm_unpacklo_epi16(v, _mm_srli_si128(v, 8)), weights(second));
        };
        const __m128i round = _mm_set1_epi32(1 << kWeightBits);
        const auto pixel = [&](int i) {
          const int ia = x1[i].offset * 4, ib = x2[i].offset * 4;
          const __m128i sum = _mm_add_epi32(sample(a0 + ia, a1 + ia, va, x1[i].weight),
                                            sample(b0 + ib, b1 + ib, vb, x2[i].weight));
          return _mm_srai_epi32(_mm_add_epi32(sum, round), kWeightBits + 1);
        };
        for (; x + 2 <= w; x += 2) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x * 4),
                           _mm_packs_epi32(pixel(x), pixel(x + 1)));
        }
      }
#endif
      for (; x < w; ++x) {
        const int ia = x1[x].offset * channels, ib = x2[x].offset * channels;
        const std::uint32_t ua = x1[x].weight, ub = x2[x].weight;
        const auto vertical = [](std::uint32_t top, std::uint32_t bottom, std::uint32_t second) {
          return ((one - second) * top + second * bottom + (one >> 1)) >> kWeightBits;
        };
        for (int c = 0; c < channels; ++c) {
          const std::uint32_t a = vertical(a0[ia + c], a1[ia + c], wa);
          const std::uint32_t aNext = vertical(a0[ia + channels + c], a1[ia + channels + c], wa);
          const std::uint32_t b = vertical(b0[ib + c], b1[ib + c], wb);
          const std::uint32_t bNext = vertical(b0[ib + channels + c], b1[ib + channels + c], wb);
          const std::uint32_t v = (one - ua) * a + ua * aNext + (one - ub) * b + ub * bNext;
          o[x * channels + c] = static_cast<std::uint16_t>((v + one) >> (kWeightBits + 1));
        }
      }
    }
  });
}

int passesFor(double samples) {
  return std::clamp(static_cast<int>(std::ceil(std::log2(std::max(2.0, samples)))), 1, 12);
}

template <typename T>
T imageLike(const T& source, const Plane& plane, int mx, int my) {
  T result(source.size());
  store(plane, mx, my, result.qimage().bits(), result.bytesPerLine(), source.width(),
        source.height());
  return result;
}

}  // namespace

int blurMargin(double sigma) { return sigma > 0 ? static_cast<int>(std::ceil(3 * sigma)) : 0; }

Image gaussianBlur(const Image& source, double sigma, Edge edge) {
  if (source.isNull() || !(sigma > 0) || !std::isfinite(sigma)) return source;
  Plane plane =
      load(source.bits(), source.bytesPerLine(), source.width(), source.height(), 4, 0, 0, edge);
  gaussianPlane(plane, sigma, edge);
  return imageLike(source, plane, 0, 0);
}

Mask gaussianBlur(const Mask& source, double sigma, Edge edge) {
  if (source.isNull() || !(sigma > 0) || !std::isfinite(sigma)) return source;
  Plane plane = load(source.qimage().constBits(), source.bytesPerLine(), source.width(),
                     source.height(), 1, 0, 0, edge);
  gaussianPlane(plane, sigma, edge);
  return imageLike(source, plane, 0, 0);
}

Image motionBlur(const Image& source, double radius, double angle, Edge edge) {
  if (source.isNull() || !(radius > 0) || !std::isfinite(radius) || !std::isfinite(angle)) {
    return source;
  }
  // Beyond the image's size a longer line only adds more of its edges.
  radius = std::min(radius, static_cast<double>(std::max(source.width(), source.height())));
  const int passes = passesFor(2 * radius);
  const double ux = std::cos(angle), uy = std::sin(angle);
  const int marginX = static_cast<int>(std::ceil(radius * std::abs(ux))) + passes + 2;
  const int marginY = static_cast<int>(std::ceil(radius * std::abs(uy))) + passes + 2;
  Plane a = load(source.bits(), source.bytesPerLine(), source.width(), source.height(), 4, marginX,
                 marginY, edge);
  Plane b(a.width, a.height, 4);
  double step = radius;
  for (int k = 0; k < passes; ++k) {
    step /= 2;
    shiftAveragePass(a, b, ux * step, uy * step);
    std::swap(a, b);
  }
  return imageLike(source, a, marginX, marginY);
}

Image zoomBlur(const Image& source, QPointF center, double amount, Edge edge) {
  if (source.isNull() || !(amount > 0) || !std::isfinite(amount) || !std::isfinite(center.x()) ||
      !std::isfinite(center.y())) {
    return source;
  }
  const double w = source.width(), h = source.height();
  const double far = std::hypot(std::max(std::abs(center.x()), std::abs(w - center.x())),
                                std::max(std::abs(center.y()), std::abs(h - center.y())));
  if (!(far > 0.5) || far > 1e6) return source;
  // Longer than the image, the smear only adds more of its edges.
  amount = std::min({amount, far, static_cast<double>(std::max(source.width(), source.height()))});
  // Samples spread over the zoom factors exp(-spread) to exp(spread) around the centre.
  const double spread = amount / (2 * far);
  const int passes = passesFor(amount);
  const int margin = static_cast<int>(std::ceil(far * (std::exp(spread) - 1))) + passes + 2;
  Plane a = load(source.bits(), source.bytesPerLine(), source.width(), source.height(), 4, margin,
                 margin, edge);
  Plane b(a.width, a.height, 4);
  const QPointF c = center + QPointF(margin, margin);
  double step = spread;
  for (int k = 0; k < passes; ++k) {
    step /= 2;
    scaleAveragePass(a, b, c, std::exp(step), std::exp(-step));
    std::swap(a, b);
  }
  return imageLike(source, a, margin, margin);
}

}  // namespace brimlet::engine
