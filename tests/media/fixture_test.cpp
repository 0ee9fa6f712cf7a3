#include "tools/recording_fixture.h"

#include <gtest/gtest.h>

namespace brimlet::fixtures {
namespace {

TEST(FixtureFrameTest, NumbersReadBackAtSeveralSizes) {
  for (auto [width, height] : {std::pair{320, 180}, std::pair{64, 64}, std::pair{1920, 1080}}) {
    for (int number : {0, 1, 2, 59, 1000, 65535, (1 << 20) - 1}) {
      EXPECT_EQ(readFrameNumber(makeFixtureFrame(width, height, number)), number)
          << width << "x" << height << " frame " << number;
    }
  }
}

TEST(FixtureFrameTest, PlainPicturesCarryNoNumber) {
  QImage black(320, 180, QImage::Format_RGBA8888);
  black.fill(Qt::black);
  QImage white(320, 180, QImage::Format_RGBA8888);
  white.fill(Qt::white);
  EXPECT_EQ(readFrameNumber(black), std::nullopt);
  EXPECT_EQ(readFrameNumber(white), std::nullopt);
  EXPECT_EQ(readFrameNumber(QImage()), std::nullopt);
}

}  // namespace
}  // namespace brimlet::fixtures
