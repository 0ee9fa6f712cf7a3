#include "render/engine/blur.h"

#include "render/engine/parallel.h"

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

struct Plane {
  Plane(int w, int h, int c)
      : width(w),
        height(h),
        channels(c),
        data(std::make_unique_for_overwrite<std::uint16_t[]>(static_cast<std::size_t>(w) * h * c)) {
  }
  std::size_t rowValues() const { return static_cast<std::size_t>(width) * channels; }
  std::uint16_t* row(int y) { return data.get() + rowValues() * y; }
  const std::uint16_t* row(int y) const { return data.get() + rowValues() * y; }

  int width, height, channels;
  std::unique_ptr<std::uint16_t[]> data;
};

// The pixels of an image or mask in a plane with `margin` pixels around them, filled as `edge`
// says.
Plane load(const std::uint8_t* bits, qsizetype stride, int w, int h, int channels, int margin,
           Edge edge) {
  Plane plane(w + 2 * margin, h + 2 * margin, channels);
  parallelFor(plane.height, 32, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      std::uint16_t* out = plane.row(y);
      int sy = y - margin;
      if ((sy < 0 || sy >= h) && edge == Edge::transparent) {
        std::fill_n(out, plane.rowValues(), 0);
        continue;
      }
      sy = std::clamp(sy, 0, h - 1);
      const std::uint8_t* in = bits + sy * stride;
      for (int x = 0; x < plane.width; ++x) {
        int sx = x - margin;
        const bool outside = sx < 0 || sx >= w;
        sx = std::clamp(sx, 0, w - 1);
        for (int c = 0; c < channels; ++c) {
          out[x * channels + c] =
              outside && edge == Edge::transparent
                  ? 0
                  : static_cast<std::uint16_t>(in[sx * channels + c] << kFractionBits);
        }
      }
    }
  });
  return plane;
}

void store(const Plane& plane, int margin, std::uint8_t* bits, qsizetype stride, int w, int h) {
  const int channels = plane.channels;
  parallelFor(h, 32, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint16_t* in = plane.row(y + margin) + static_cast<std::size_t>(margin) * channels;
      std::uint8_t* out = bits + y * stride;
      for (int i = 0; i < w * channels; ++i) {
        out[i] = static_cast<std::uint8_t>(
            std::min(255, (in[i] + (1 << (kFractionBits - 1))) >> kFractionBits));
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

// One box pass along a line of `n` values `stride` apart.
void boxLine(const std::uint16_t* in, std::uint16_t* out, int n, std::ptrdiff_t stride, int r,
             bool clamp) {
  const auto at = [&](int i) -> std::uint32_t {
    if (i < 0) return clamp ? in[0] : 0;
    if (i >= n) return clamp ? in[(n - 1) * stride] : 0;
    return in[i * stride];
  };
  const std::uint64_t width = 2 * static_cast<std::uint64_t>(r) + 1;
  const std::uint64_t multiplier = ((std::uint64_t{1} << 32) + width / 2) / width;
  std::uint32_t sum = 0;
  for (int k = -r; k <= r; ++k) sum += at(k);
  for (int i = 0; i < n; ++i) {
    out[i * stride] = static_cast<std::uint16_t>((sum * multiplier + (1ULL << 31)) >> 32);
    sum += at(i + r + 1);
    sum -= at(i - r);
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

void convolveLine(const std::uint16_t* in, std::uint16_t* out, int n, std::ptrdiff_t stride,
                  const std::vector<std::uint32_t>& w, bool clamp) {
  const int radius = static_cast<int>(w.size()) - 1;
  const auto at = [&](int i) -> std::uint32_t {
    if (i < 0) return clamp ? in[0] : 0;
    if (i >= n) return clamp ? in[(n - 1) * stride] : 0;
    return in[i * stride];
  };
  for (int i = 0; i < n; ++i) {
    std::uint32_t sum = w[0] * in[i * stride];
    if (i >= radius && i + radius < n) {
      for (int k = 1; k <= radius; ++k) sum += w[k] * (in[(i - k) * stride] + in[(i + k) * stride]);
    } else {
      for (int k = 1; k <= radius; ++k) sum += w[k] * (at(i - k) + at(i + k));
    }
    out[i * stride] = static_cast<std::uint16_t>((sum + 2048) >> 12);
  }
}

void gaussianPlane(Plane& plane, double sigma, Edge edge) {
  const bool clamp = edge == Edge::clamp;
  const bool boxes = sigma >= 4;
  const std::vector<int> radii = boxes ? boxRadii(sigma) : std::vector<int>{};
  const std::vector<std::uint32_t> weights =
      boxes ? std::vector<std::uint32_t>{} : gaussianWeights(sigma);
  // Along one line: three box passes or one exact pass, ping-ponging with `scratch`; the result
  // ends up back in `line`.
  const auto blurLine = [&](std::uint16_t* line, std::uint16_t* scratch, int n,
                            std::ptrdiff_t stride) {
    if (boxes) {
      boxLine(line, scratch, n, stride, radii[0], clamp);
      boxLine(scratch, line, n, stride, radii[1], clamp);
      boxLine(line, scratch, n, stride, radii[2], clamp);
    } else {
      convolveLine(line, scratch, n, stride, weights, clamp);
    }
    for (int i = 0; i < n; ++i) line[i * stride] = scratch[i * stride];
  };
  const int channels = plane.channels;

  parallelFor(plane.height, 8, [&](int begin, int end) {
    std::vector<std::uint16_t> scratch(plane.rowValues());
    for (int y = begin; y < end; ++y) {
      for (int c = 0; c < channels; ++c) {
        blurLine(plane.row(y) + c, scratch.data() + c, plane.width, channels);
      }
    }
  });

  // Columns in strips, copied out so that the passes stay in the cache.
  constexpr int kStrip = 64;
  const int values = static_cast<int>(plane.rowValues());
  const int strips = (values + kStrip - 1) / kStrip;
  parallelFor(strips, 1, [&](int begin, int end) {
    std::vector<std::uint16_t> strip(static_cast<std::size_t>(kStrip) * plane.height);
    std::vector<std::uint16_t> scratch(strip.size());
    for (int s = begin; s < end; ++s) {
      const int first = s * kStrip;
      const int count = std::min(kStrip, values - first);
      for (int y = 0; y < plane.height; ++y) {
        std::memcpy(strip.data() + static_cast<std::size_t>(y) * kStrip, plane.row(y) + first,
                    static_cast<std::size_t>(count) * 2);
      }
      for (int j = 0; j < count; ++j) {
        blurLine(strip.data() + j, scratch.data() + j, plane.height, kStrip);
      }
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
        for (int i = lo * channels; i < hi * channels; ++i) {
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
  constexpr int shift = 2 * kWeightBits + 1;

  parallelFor(h, 16, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint16_t* a0 = in.row(y1[y].offset);
      const std::uint16_t* a1 = in.row(y1[y].offset + 1);
      const std::uint16_t* b0 = in.row(y2[y].offset);
      const std::uint16_t* b1 = in.row(y2[y].offset + 1);
      const std::uint32_t wa = y1[y].weight, wb = y2[y].weight;
      std::uint16_t* o = out.row(y);
      for (int x = 0; x < w; ++x) {
        const int ia = x1[x].offset * channels, ib = x2[x].offset * channels;
        const std::uint32_t ua = x1[x].weight, ub = x2[x].weight;
        for (int c = 0; c < channels; ++c) {
          const std::uint32_t top1 = (one - ua) * a0[ia + c] + ua * a0[ia + channels + c];
          const std::uint32_t bottom1 = (one - ua) * a1[ia + c] + ua * a1[ia + channels + c];
          const std::uint32_t top2 = (one - ub) * b0[ib + c] + ub * b0[ib + channels + c];
          const std::uint32_t bottom2 = (one - ub) * b1[ib + c] + ub * b1[ib + channels + c];
          const std::uint32_t v =
              (one - wa) * top1 + wa * bottom1 + (one - wb) * top2 + wb * bottom2;
          o[x * channels + c] = static_cast<std::uint16_t>((v + (1u << (shift - 1))) >> shift);
        }
      }
    }
  });
}

int passesFor(double samples) {
  return std::clamp(static_cast<int>(std::ceil(std::log2(std::max(2.0, samples)))), 1, 12);
}

template <typename T>
T imageLike(const T& source, const Plane& plane, int margin) {
  T result(source.size());
  store(plane, margin, result.qimage().bits(), result.bytesPerLine(), source.width(),
        source.height());
  return result;
}

}  // namespace

int blurMargin(double sigma) { return sigma > 0 ? static_cast<int>(std::ceil(3 * sigma)) : 0; }

Image gaussianBlur(const Image& source, double sigma, Edge edge) {
  if (source.isNull() || !(sigma > 0) || !std::isfinite(sigma)) return source;
  Plane plane =
      load(source.bits(), source.bytesPerLine(), source.width(), source.height(), 4, 0, edge);
  gaussianPlane(plane, sigma, edge);
  return imageLike(source, plane, 0);
}

Mask gaussianBlur(const Mask& source, double sigma, Edge edge) {
  if (source.isNull() || !(sigma > 0) || !std::isfinite(sigma)) return source;
  Plane plane = load(source.qimage().constBits(), source.bytesPerLine(), source.width(),
                     source.height(), 1, 0, edge);
  gaussianPlane(plane, sigma, edge);
  return imageLike(source, plane, 0);
}

Image motionBlur(const Image& source, double radius, double angle, Edge edge) {
  if (source.isNull() || !(radius > 0) || !std::isfinite(radius) || !std::isfinite(angle)) {
    return source;
  }
  radius = std::min(radius, 4096.0);
  const int passes = passesFor(2 * radius);
  const int margin = static_cast<int>(std::ceil(radius)) + passes + 2;
  Plane a =
      load(source.bits(), source.bytesPerLine(), source.width(), source.height(), 4, margin, edge);
  Plane b(a.width, a.height, 4);
  const double ux = std::cos(angle), uy = std::sin(angle);
  double step = radius;
  for (int k = 0; k < passes; ++k) {
    step /= 2;
    shiftAveragePass(a, b, ux * step, uy * step);
    std::swap(a, b);
  }
  return imageLike(source, a, margin);
}

Image zoomBlur(const Image& source, QPointF center, double amount, Edge edge) {
  if (source.isNull() || !(amount > 0) || !std::isfinite(amount) || !std::isfinite(center.x()) ||
      !std::isfinite(center.y())) {
    return source;
  }
  const double w = source.width(), h = source.height();
  const double far = std::hypot(std::max(std::abs(center.x()), std::abs(w - center.x())),
                                std::max(std::abs(center.y()), std::abs(h - center.y())));
  if (!(far > 0.5) || far > 1e5) return source;
  amount = std::min(amount, far);
  // Samples spread over the zoom factors exp(-spread) to exp(spread) around the centre.
  const double spread = amount / (2 * far);
  const int passes = passesFor(amount);
  const int margin = static_cast<int>(std::ceil(far * (std::exp(spread) - 1))) + passes + 2;
  Plane a =
      load(source.bits(), source.bytesPerLine(), source.width(), source.height(), 4, margin, edge);
  Plane b(a.width, a.height, 4);
  const QPointF c = center + QPointF(margin, margin);
  double step = spread;
  for (int k = 0; k < passes; ++k) {
    step /= 2;
    scaleAveragePass(a, b, c, std::exp(step), std::exp(-step));
    std::swap(a, b);
  }
  return imageLike(source, a, margin);
}

}  // namespace brimlet::engine
