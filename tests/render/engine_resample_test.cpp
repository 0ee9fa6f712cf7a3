#include "engine_test_support.h"
#include "render/engine/resample.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brimlet::engine {
namespace {

using testing::gray;
using testing::imageOf;

TEST(EngineResample, LanczosShrinksFinePatternsToTheirAverage) {
  // One-pixel stripes and a checkerboard at a non-integer factor: any aliasing would show as
  // beats far from the mean.
  struct Case {
    const char* name;
    std::function<Pixel(int, int)> pattern;
  };
  const Case cases[] = {
      {"stripes", [](int x, int) { return gray(x % 2 ? 255 : 0); }},
      {"checkerboard", [](int x, int y) { return gray((x + y) % 2 ? 255 : 0); }},
  };
  for (const Case& c : cases) {
    const Image source = imageOf(300, 200, c.pattern);
    const Image small = resize(source, QSize(110, 70));
    for (int y = 4; y < 66; ++y) {
      for (int x = 4; x < 106; ++x) {
        EXPECT_NEAR(small.pixel(x, y).r, 127.5, 3) << c.name << " at " << x << "," << y;
        EXPECT_EQ(small.pixel(x, y).a, 255);
      }
    }
  }
}

TEST(EngineResample, FlatAreasStayExactAndRampsKeepTheirValues) {
  const Image flat = imageOf(97, 61, [](int, int) { return Pixel{40, 90, 200, 255}; });
  const Image flatSmall = resize(flat, QSize(40, 33));
  const Image flatLarge = resize(flat, QSize(250, 130));
  for (const Image* image : {&flatSmall, &flatLarge}) {
    for (int y = 0; y < image->height(); ++y) {
      for (int x = 0; x < image->width(); ++x) {
        ASSERT_EQ(image->pixel(x, y), (Pixel{40, 90, 200, 255}));
      }
    }
  }
  // A horizontal ramp of one level per pixel: shrunk by 0.6, target pixel x shows the source
  // position (x + 0.5) / 0.6 - 0.5.
  const Image ramp = imageOf(250, 10, [](int x, int) { return gray(x); });
  const Image shrunk = resize(ramp, QSize(150, 10));
  for (int x = 10; x < 140; ++x) {
    EXPECT_NEAR(shrunk.pixel(x, 5).r, (x + 0.5) / 0.6 - 0.5, 1.0) << x;
  }
}

TEST(EngineResample, IdentityAndWholePixelMovesCopyExactly) {
  const Image source = imageOf(31, 17, [](int x, int y) {
    return Pixel{static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 15), 7,
                 static_cast<std::uint8_t>(240 + (x + y) % 16)};
  });
  for (Filter filter : {Filter::lanczos3, Filter::linear}) {
    Image same(source.size());
    resample(source, same, {}, same.rect(), filter);
    EXPECT_EQ(same, source);
    Image moved(40, 30);
    resample(source, moved, {1, 1, 5, 9}, moved.rect(), filter, Edge::transparent);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 5 && x < 36 && y >= 9 && y < 26;
        ASSERT_EQ(moved.pixel(x, y), inside ? source.pixel(x - 5, y - 9) : Pixel{})
            << x << "," << y;
      }
    }
  }
}

TEST(EngineResample, HalfPixelMovesAverageNeighbours) {
  const Image source = imageOf(16, 4, [](int x, int y) { return gray((x * 37 + y * 11) % 256); });
  Image moved(source.size());
  resample(source, moved, {1, 1, 0.5, 0}, moved.rect(), Filter::linear, Edge::clamp);
  for (int y = 0; y < 4; ++y) {
    for (int x = 1; x < 16; ++x) {
      const int expected = (source.pixel(x - 1, y).r + source.pixel(x, y).r + 1) / 2;
      ASSERT_EQ(moved.pixel(x, y), gray(expected)) << x << "," << y;
    }
  }
}

TEST(EngineResample, EdgesAreTransparentOrContinued) {
  const Image source = imageOf(20, 20, [](int, int) { return Pixel{0, 0, 255, 255}; });
  // Shrunk to 10 x 10 and placed at (5, 5) in a 20 x 20 target.
  const AxisMap map{0.5, 0.5, 5, 5};
  Image transparent(20, 20), clamped(20, 20);
  resample(source, transparent, map, transparent.rect(), Filter::lanczos3, Edge::transparent);
  resample(source, clamped, map, clamped.rect(), Filter::lanczos3, Edge::clamp);
  EXPECT_EQ(transparent.pixel(0, 0), Pixel{});
  EXPECT_EQ(transparent.pixel(10, 10), (Pixel{0, 0, 255, 255}));
  EXPECT_LT(transparent.pixel(5, 10).a, 255);  // the edge pixel is partly covered
  EXPECT_GT(transparent.pixel(5, 10).a, 100);
  EXPECT_TRUE(testing::validPremultiplied(transparent));
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(clamped.pixel(x, y), (Pixel{0, 0, 255, 255}));
  }
}

TEST(EngineResample, ExtremeMapsStayBoundedAndContinueEdges) {
  // With continued edges a one-pixel source is that colour everywhere, whatever the map.
  const Pixel colour{30, 60, 90, 255};
  const Image dot = imageOf(1, 1, [&](int, int) { return colour; });
  const AxisMap maps[] = {{1e-9, 1e9, 0, 0}, {1e9, 1e-9, -1e12, 5}, {3.7, 0.01, 0.3, -7}};
  for (const AxisMap& map : maps) {
    for (Filter filter : {Filter::lanczos3, Filter::linear}) {
      Image target(40, 30);
      resample(dot, target, map, target.rect(), filter, Edge::clamp);
      for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) ASSERT_EQ(target.pixel(x, y), colour) << map.scaleX;
      }
    }
  }
}

TEST(EngineResample, RingingNeverBreaksPremultipliedPixels) {
  // Opaque white beside transparent: Lanczos overshoots the colour at the edge.
  const Image source = imageOf(64, 8, [](int x, int) { return x < 32 ? gray(255) : Pixel{}; });
  for (QSize size : {QSize(23, 8), QSize(150, 8)}) {
    const Image scaled = resize(source, size);
    EXPECT_TRUE(testing::validPremultiplied(scaled)) << size.width();
  }
}

TEST(EngineResample, LanczosScaleSizes) {
  const Image source(2880, 1800);
  EXPECT_EQ(lanczosScale(source, 0.6).size(), QSize(1728, 1080));
  EXPECT_EQ(lanczosScale(source, 0.5, 2).size(), QSize(2880, 900));
  EXPECT_EQ(lanczosScale(Image(3, 3), 0.01).size(), QSize(1, 1));
  EXPECT_TRUE(lanczosScale(source, 0).isNull());
  EXPECT_TRUE(lanczosScale(Image(), 0.5).isNull());
}

TEST(EngineResample, AffineTransformSamplesBilinearly) {
  const Image source = imageOf(4, 2, [](int x, int y) { return gray(x * 60 + y * 10); });
  // A quarter turn clockwise about the origin, then moved back into view: source (x, y) lands
  // on target (1 - y, x).
  QTransform turn;
  turn.translate(2, 0);
  turn.rotate(90);
  Image turned(2, 4);
  transform(source, turned, turn, turned.rect());
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 2; ++x) EXPECT_EQ(turned.pixel(x, y), source.pixel(y, 1 - x));
  }
  // Half a pixel to the right: each pixel averages two neighbours.
  Image half(4, 2);
  transform(source, half, QTransform::fromTranslate(0.5, 0), half.rect(), Edge::clamp);
  EXPECT_EQ(half.pixel(2, 0).r, 90);
  EXPECT_EQ(half.pixel(0, 0).r, 0);
}

TEST(EngineResample, ManyRowsAtOnceDrawWhatOneRowAtATimeDraws) {
  // Tall areas take the rows in groups; an area one row high never does. Every row must come
  // out the same either way, for shrinking, enlarging and moving maps, both filters and edges,
  // and widths that are not a multiple of any vector.
  const Image source = imageOf(357, 211, [](int x, int y) {
    const auto a = static_cast<std::uint8_t>(128 + (x * 7 + y * 3) % 128);
    return Pixel{static_cast<std::uint8_t>((x * 13 + y * 5) % 256 * a / 255),
                 static_cast<std::uint8_t>((x * y) % 256 * a / 255),
                 static_cast<std::uint8_t>((x ^ y) % 256 * a / 255), a};
  });
  struct Case {
    AxisMap map;
    QRect area;
  };
  const Case cases[] = {
      {{0.45, 0.45, 3.3, 1.7}, QRect(0, 0, 161, 95)},
      {{0.9, 0.9, -20.25, -7.5}, QRect(2, 3, 301, 150)},
      {{1.7, 1.3, 0.5, 0.25}, QRect(0, 0, 203, 130)},
      {{0.25, 0.6, 10, 4}, QRect(5, 0, 77, 101)},
  };
  for (const Case& c : cases) {
    for (const Filter filter : {Filter::lanczos3, Filter::linear}) {
      for (const Edge edge : {Edge::clamp, Edge::transparent}) {
        Image whole(c.area.right() + 1, c.area.bottom() + 1);
        resample(source, whole, c.map, c.area, filter, edge);
        Image rows(whole.size());
        for (int y = c.area.top(); y <= c.area.bottom(); ++y) {
          resample(source, rows, c.map, QRect(c.area.left(), y, c.area.width(), 1), filter, edge);
        }
        ASSERT_EQ(whole, rows) << "scale " << c.map.scaleX << " filter " << static_cast<int>(filter)
                               << " edge " << static_cast<int>(edge);
      }
    }
  }
}

}  // namespace
}  // namespace brimlet::engine
