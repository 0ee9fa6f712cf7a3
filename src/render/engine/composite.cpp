#include "render/engine/composite.h"

#include "render/engine/color_space.h"
#include "render/engine/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brimlet::engine {
namespace {

using srgb::div255;

std::uint32_t to255(double v) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// One partly covering source pixel over a target pixel, mixed in linear light. `cover` is the
// mask and opacity, 0 to 255.
void overLinear(const srgb::Tables& t, const std::uint8_t* s, std::uint32_t cover,
                std::uint8_t* d) {
  const float alpha = static_cast<float>(s[3] * cover) * (1.0f / (255.0f * 255.0f));
  const float targetAlpha = static_cast<float>(d[3]) * (1.0f / 255.0f);
  const float keep = targetAlpha * (1 - alpha);
  const float outAlpha = alpha + keep;
  if (outAlpha <= 0) return;
  // Straight colours from premultiplied ones, as table indices.
  const auto straight = [&](std::uint8_t v, std::uint8_t a) {
    const int i = static_cast<int>(static_cast<float>(v) * t.unpremultiply[a] + 0.5f);
    return t.linear[i > 255 ? 255 : i];
  };
  const float scale = 1 / outAlpha;
  const float out255 = outAlpha * 255;
  for (int c = 0; c < 3; ++c) {
    const float mixed = (straight(s[c], s[3]) * alpha + straight(d[c], d[3]) * keep) * scale;
    d[c] = static_cast<std::uint8_t>(static_cast<float>(t.encode(mixed)) * outAlpha + 0.5f);
  }
  d[3] = static_cast<std::uint8_t>(out255 + 0.5f);
}

void overSrgb(const std::uint8_t* s, std::uint32_t cover, std::uint8_t* d) {
  std::uint32_t src[4];
  for (int c = 0; c < 4; ++c) src[c] = cover == 255 ? s[c] : div255(s[c] * cover);
  const std::uint32_t keep = 255 - src[3];
  for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>(src[c] + div255(d[c] * keep));
}

}  // namespace

void compositeOver(const Image& source, Image& target, const CompositeOptions& options) {
  const QRect area = QRect(options.at, source.size()) & target.rect();
  if (source.isNull() || area.isEmpty()) return;
  const std::uint32_t opacity = to255(options.opacity);
  if (opacity == 0) return;
  const Mask* mask = options.mask;
  if (mask && mask->isNull()) return;

  std::uint8_t* targetBits = target.mutableBits();
  const qsizetype targetStride = target.bytesPerLine();
  const bool linear = options.mixing == Mixing::linearLight;
  const int maskWidth = mask ? mask->width() : 0, maskHeight = mask ? mask->height() : 0;
  // Columns outside the mask take nothing.
  int left = area.left(), right = area.right();
  if (mask) {
    left = std::max(left, options.maskAt.x());
    right = std::min(right, options.maskAt.x() + maskWidth - 1);
    if (left > right) return;
  }
  const srgb::Tables& tables = srgb::tables();
  const auto blendPixel = [&](const std::uint8_t* sp, std::uint32_t cover, std::uint8_t* dp) {
    if (cover == 0 || sp[3] == 0) return;
    if (cover == 255 && sp[3] == 255) {
      std::memcpy(dp, sp, 4);
    } else if (linear && dp[3] != 0) {
      overLinear(tables, sp, cover, dp);
    } else {
      overSrgb(sp, cover, dp);
    }
  };
  parallelFor(area.height(), 32, [&](int begin, int end) {
    for (int r = begin; r < end; ++r) {
      const int y = area.top() + r;
      // Indexed by target column.
      const std::uint8_t* s = source.row(y - options.at.y());
      const std::ptrdiff_t sx = -static_cast<std::ptrdiff_t>(options.at.x()) * 4;
      std::uint8_t* d = targetBits + y * targetStride;
      const std::uint8_t* m = nullptr;
      if (mask) {
        const int maskY = y - options.maskAt.y();
        if (maskY < 0 || maskY >= maskHeight) continue;
        m = mask->row(maskY);
      }
      int x = left;
      // Runs of four pixels that are fully covered and opaque, or fully uncovered, are copied or
      // skipped at once: most of a picture is one or the other.
      for (; x + 4 <= right + 1; x += 4) {
        std::uint32_t covers = 0xFFFFFFFFu;
        if (m) std::memcpy(&covers, m + (x - options.maskAt.x()), 4);
        if (covers == 0) continue;
        const std::uint8_t* sp = s + (sx + static_cast<std::ptrdiff_t>(x) * 4);
        std::uint8_t* dp = d + static_cast<std::ptrdiff_t>(x) * 4;
        if (covers == 0xFFFFFFFFu && opacity == 255 && sp[3] == 255 && sp[7] == 255 &&
            sp[11] == 255 && sp[15] == 255) {
          std::memcpy(dp, sp, 16);
          continue;
        }
        for (int k = 0; k < 4; ++k) {
          const std::uint32_t cover = m ? div255(opacity * m[x + k - options.maskAt.x()]) : opacity;
          blendPixel(sp + k * 4, cover, dp + k * 4);
        }
      }
      for (; x <= right; ++x) {
        const std::uint32_t cover = m ? div255(opacity * m[x - options.maskAt.x()]) : opacity;
        blendPixel(s + (sx + static_cast<std::ptrdiff_t>(x) * 4), cover,
                   d + static_cast<std::ptrdiff_t>(x) * 4);
      }
    }
  });
}

Image masked(const Image& source, const Mask& mask, QPoint maskAt) {
  if (source.isNull()) return {};
  Image result(source.size());
  const QRect area = QRect(maskAt, mask.size()) & source.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const std::uint8_t* s = source.row(y);
    const std::uint8_t* m = mask.row(y - maskAt.y());
    std::uint8_t* d = result.mutableRow(y);
    for (int x = area.left(); x <= area.right(); ++x) {
      const std::uint32_t k = m[x - maskAt.x()];
      for (int c = 0; c < 4; ++c)
        d[x * 4 + c] = static_cast<std::uint8_t>(div255(s[x * 4 + c] * k));
    }
  }
  return result;
}

void fade(Image& image, double opacity) {
  const auto k = static_cast<std::uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 65536));
  if (k == 65536 || image.isNull()) return;
  std::uint8_t* bits = image.mutableBits();
  const qsizetype stride = image.bytesPerLine();
  const int values = image.width() * 4;
  parallelFor(image.height(), 64, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      std::uint8_t* row = bits + y * stride;
      for (int i = 0; i < values; ++i) {
        row[i] = static_cast<std::uint8_t>((row[i] * k + 32768) >> 16);
      }
    }
  });
}

Image faded(const Image& source, double opacity) {
  Image result = source;
  fade(result, opacity);
  return result;
}

Image colorMatrix(const Image& source, const ColorMatrix& matrix) {
  if (source.isNull()) return {};
  Image result(source.size());
  std::uint8_t* bits = result.mutableBits();
  const qsizetype stride = result.bytesPerLine();
  const std::array<const std::array<double, 4>*, 4> rows{&matrix.r, &matrix.g, &matrix.b,
                                                         &matrix.a};
  const int width = source.width();
  parallelFor(source.height(), 16, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* s = source.row(y);
      std::uint8_t* d = bits + y * stride;
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = s + x * 4;
        double in[4] = {0, 0, 0, p[3] / 255.0};
        if (p[3] > 0) {
          for (int c = 0; c < 3; ++c) in[c] = std::min(1.0, static_cast<double>(p[c]) / p[3]);
        }
        double out[4];
        for (int c = 0; c < 4; ++c) {
          const auto& row = *rows[c];
          out[c] = std::clamp(
              row[0] * in[0] + row[1] * in[1] + row[2] * in[2] + row[3] * in[3] + matrix.bias[c],
              0.0, 1.0);
        }
        for (int c = 0; c < 3; ++c)
          d[x * 4 + c] = static_cast<std::uint8_t>(to255(out[c] * out[3]));
        d[x * 4 + 3] = static_cast<std::uint8_t>(to255(out[3]));
      }
    }
  });
  return result;
}

}  // namespace brimlet::engine
