#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine_test_support.h"
#include "render/engine/resample.h"
#include "render/engine/yuv_image.h"

namespace brimlet::engine {
namespace {

using testing::gray;

// Planes filled by functions of the sample's position, in a picture that owns them.
YuvImage planesOf(int width, int height, const std::function<int(int x, int y)>& luma,
                  const std::function<int(int x, int y)>& cb,
                  const std::function<int(int x, int y)>& cr,
                  YuvImage::Matrix matrix = YuvImage::Matrix::bt709, bool fullRange = false) {
  auto planes = std::make_shared<std::vector<std::vector<std::uint8_t>>>(3);
  YuvImage image;
  image.width = width;
  image.height = height;
  image.matrix = matrix;
  image.fullRange = fullRange;
  const int sizes[3][2] = {{width, height},
                           {image.chromaWidth(), image.chromaHeight()},
                           {image.chromaWidth(), image.chromaHeight()}};
  const std::function<int(int, int)>* values[3] = {&luma, &cb, &cr};
  for (int p = 0; p < 3; ++p) {
    // Rows padded as a decoder pads them.
    const int stride = (sizes[p][0] + 31) / 32 * 32;
    (*planes)[p].assign(static_cast<std::size_t>(stride) * sizes[p][1], 0);
    for (int y = 0; y < sizes[p][1]; ++y) {
      for (int x = 0; x < sizes[p][0]; ++x) {
        (*planes)[p][static_cast<std::size_t>(y) * stride + x] =
            static_cast<std::uint8_t>(std::clamp((*values[p])(x, y), 0, 255));
      }
    }
    image.planes[p] = (*planes)[p].data();
    image.strides[p] = stride;
  }
  image.owner = planes;
  return image;
}

YuvImage flat(int width, int height, int y, int cb, int cr, YuvImage::Matrix matrix,
              bool fullRange) {
  const auto value = [](int v) { return [v](int, int) { return v; }; };
  return planesOf(width, height, value(y), value(cb), value(cr), matrix, fullRange);
}

int distance(Pixel a, Pixel b) {
  return std::max(
      {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// Every matrix and range gives its own colours, and a flat picture stays flat whatever the
// mapping: shrunk, enlarged, moved by a fraction of a pixel, beyond its edges.
TEST(EngineYuv, FlatPlanesGiveTheirColourInEveryMatrixAndRange) {
  using M = YuvImage::Matrix;
  struct Case {
    const char* name;
    M matrix;
    bool fullRange;
    int y, cb, cr;
    Pixel expected;
  };
  const Case cases[] = {
      {"BT.709 black", M::bt709, false, 16, 128, 128, {0, 0, 0, 255}},
      {"BT.709 white", M::bt709, false, 235, 128, 128, {255, 255, 255, 255}},
      {"BT.709 red", M::bt709, false, 63, 102, 240, {255, 0, 0, 255}},
      {"BT.709 blue", M::bt709, false, 32, 240, 118, {0, 0, 255, 255}},
      {"BT.601 red", M::bt601, false, 81, 90, 240, {255, 0, 0, 255}},
      {"BT.601 full-range green", M::bt601, true, 150, 44, 21, {0, 255, 0, 255}},
      {"BT.2020 red", M::bt2020, false, 74, 97, 240, {255, 0, 0, 255}},
      {"full-range grey", M::bt709, true, 100, 128, 128, {100, 100, 100, 255}},
  };
  const AxisMap maps[] = {{1, 1, 0, 0}, {0.6, 0.6, 3.3, -1.7}, {1.7, 2.2, -5.5, 4.25}};
  for (const Case& c : cases) {
    const YuvImage source = flat(33, 19, c.y, c.cb, c.cr, c.matrix, c.fullRange);
    for (const AxisMap& map : maps) {
      Image target(40, 30);
      resample(source, target, map, target.rect());
      for (const QPoint at : {QPoint(0, 0), QPoint(39, 29), QPoint(17, 11)}) {
        EXPECT_LE(distance(target.pixel(at.x(), at.y()), c.expected), 2)
            << c.name << " at " << at.x() << "," << at.y() << " scale " << map.scaleX;
      }
      const Pixel first = target.pixel(0, 0);
      for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
          ASSERT_EQ(target.pixel(x, y), first) << c.name << " at " << x << "," << y;
        }
      }
    }
  }
}

// Luma lands where the map puts it, sample for sample; chroma lies in the middle of the luma it
// covers, so a chroma edge turns the colour symmetrically about the luma edge.
TEST(EngineYuv, SamplesLandWhereTheMapPutsThem) {
  const YuvImage ramp = planesOf(
      64, 16, [](int x, int y) { return 16 + 3 * x + y; }, [](int, int) { return 128; },
      [](int, int) { return 128; }, YuvImage::Matrix::bt709, true);
  Image same(64, 16);
  resample(ramp, same, {1, 1, 0, 0}, same.rect());
  Image moved(64, 16);
  resample(ramp, moved, {1, 1, 5, -3}, moved.rect());
  for (int x = 0; x < 64; ++x) {
    EXPECT_EQ(same.pixel(x, 7), gray(16 + 3 * x + 7)) << x;
    EXPECT_EQ(moved.pixel(x, 4), gray(16 + 3 * std::clamp(x - 5, 0, 63) + 7)) << x;
  }
  // Chroma column 16 starts at luma column 32: pixels 31 and 32 are as far from the edge in
  // colour as they are in place.
  const YuvImage edge = planesOf(
      64, 16, [](int, int) { return 128; }, [](int x, int) { return x < 16 ? 78 : 178; },
      [](int, int) { return 128; }, YuvImage::Matrix::bt709, true);
  Image edged(64, 16);
  resample(edge, edged, {1, 1, 0, 0}, edged.rect());
  const int low = edged.pixel(28, 7).b, high = edged.pixel(36, 7).b;
  const int before = edged.pixel(31, 7).b, after = edged.pixel(32, 7).b;
  EXPECT_LT(low, before);
  EXPECT_LT(before, after);
  EXPECT_LT(after, high);
  EXPECT_NEAR(before - low, high - after, 1);
}

// The planar path draws what converting the whole picture to RGBA first and resampling that
// draws, within the rounding of the two orders.
TEST(EngineYuv, DrawsWhatTheRgbaPathDraws) {
  Image picture(240, 150);
  {
    QPainter p(&picture.qimage());
    p.fillRect(picture.rect(), QColor(236, 236, 240));
    p.fillRect(20, 20, 120, 70, QColor(40, 120, 200));
    p.fillRect(100, 60, 110, 70, QColor(220, 90, 40));
    p.setPen(QColor(20, 20, 20));
    for (int x = 0; x < 240; x += 5) p.drawLine(x, 135, x + 12, 149);
  }
  // BT.709 limited range, chroma as the average of each 2 x 2 block.
  const auto lumaOf = [&](int x, int y) {
    const Pixel c = picture.pixel(x, y);
    return static_cast<int>(
        std::lround(16 + (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) * 219 / 255));
  };
  const auto chromaOf = [&](int x, int y, bool red) {
    double sum = 0;
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 2; ++i) {
        const Pixel c = picture.pixel(2 * x + i, 2 * y + j);
        const double l = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
        sum += red ? (c.r - l) / 1.5748 : (c.b - l) / 1.8556;
      }
    }
    return static_cast<int>(std::lround(128 + sum / 4 * 224 / 255));
  };
  const YuvImage yuv = planesOf(
      240, 150, lumaOf, [&](int x, int y) { return chromaOf(x, y, false); },
      [&](int x, int y) { return chromaOf(x, y, true); });
  // The reference: the planes back to RGBA at full size, by the identity map whose placement
  // the test above checks.
  Image rgba(240, 150);
  resample(yuv, rgba, {1, 1, 0, 0}, rgba.rect(), Filter::linear);

  const AxisMap maps[] = {{0.6, 0.6, 4.4, 2.2}, {0.37, 0.41, -3.1, 1.5}, {1.6, 1.6, -40.3, -20.8}};
  for (const AxisMap& map : maps) {
    Image planar(200, 120), reference(200, 120);
    const Filter filter = map.scaleX < 1 ? Filter::lanczos3 : Filter::linear;
    resample(yuv, planar, map, planar.rect(), filter);
    resample(rgba, reference, map, reference.rect(), filter, Edge::clamp);
    double total = 0;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 200; ++x) total += distance(planar.pixel(x, y), reference.pixel(x, y));
    }
    EXPECT_LT(total / (200 * 120), 1.5) << "scale " << map.scaleX;
  }
}

// Rows drawn together (on several threads, eight targets at a time, with every number of taps
// the filters take) are the rows drawn one at a time, each of whose last few targets are summed
// one by one; other pixels stay as they were.
TEST(EngineYuv, AnyAreaDrawsTheSamePixels) {
  const YuvImage source = planesOf(
      301, 97, [](int x, int y) { return (x * 7 + y * 13) % 220 + 16; },
      [](int x, int y) { return (x * 5 + y * 3) % 200 + 20; },
      [](int x, int y) { return (x * 11 + y) % 200 + 20; });
  struct Case {
    AxisMap map;
    Filter filter;
  };
  const Case cases[] = {
      {{0.63, 0.71, 2.7, -1.3}, Filter::lanczos3},  // sixteen taps
      {{0.37, 0.33, 1.1, 0.4}, Filter::lanczos3},   // more than sixteen
      {{1.5, 1.4, -20.2, -9.9}, Filter::lanczos3},  // eight
      {{0.8, 0.9, 0.3, 0.6}, Filter::linear},       // four
      {{2.3, 1.9, -30.5, -8.1}, Filter::linear},    // two
  };
  for (const Case& c : cases) {
    Image whole(190, 70);
    resample(source, whole, c.map, whole.rect(), c.filter);
    Image pieces(190, 70);
    fill(pieces, pieces.rect(), gray(9));
    for (int y = 3; y < 70; ++y) resample(source, pieces, c.map, QRect(5, y, 37, 1), c.filter);
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 190; ++x) {
        const bool inside = x >= 5 && x < 42 && y >= 3;
        ASSERT_EQ(pieces.pixel(x, y), inside ? whole.pixel(x, y) : gray(9))
            << x << "," << y << " scale " << c.map.scaleX;
      }
    }
  }
}

TEST(EngineYuv, NoPictureOrNoMapLeavesTheAreaTransparent) {
  const YuvImage source = flat(20, 20, 100, 128, 128, YuvImage::Matrix::bt709, false);
  for (const AxisMap& map :
       {AxisMap{0, 1, 0, 0}, AxisMap{1, NAN, 0, 0}, AxisMap{1, 1, INFINITY, 0}}) {
    Image target(10, 10);
    fill(target, target.rect(), gray(50));
    resample(source, target, map, QRect(2, 2, 4, 4));
    EXPECT_EQ(target.pixel(3, 3), Pixel{});
    EXPECT_EQ(target.pixel(8, 8), gray(50));
  }
  Image target(10, 10);
  fill(target, target.rect(), gray(50));
  resample(YuvImage{}, target, {1, 1, 0, 0}, target.rect());
  EXPECT_EQ(target.pixel(5, 5), Pixel{});
}

}  // namespace
}  // namespace brimlet::engine
