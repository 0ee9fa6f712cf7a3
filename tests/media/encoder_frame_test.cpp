#include "media/encoder_frame.h"

#include <gtest/gtest.h>

#include <QColor>

#include "media/media_error.h"

namespace brimlet::media {
namespace {

struct Sample {
  int y, cb, cr;
};

Sample sampleAt(const AVFrame& frame, int x, int y) {
  return {frame.data[0][y * frame.linesize[0] + x],
          frame.data[1][y / 2 * frame.linesize[1] + x / 2],
          frame.data[2][y / 2 * frame.linesize[2] + x / 2]};
}

TEST(EncoderFrame, Bt709LimitedRangeInEveryPixelLayout) {
  struct Case {
    QColor colour;
    Sample expected;
  };
  // Y = 16 + 219 (0.2126 R + 0.7152 G + 0.0722 B), and the colour
  // differences scaled to 224 around 128.
  const std::vector<Case> cases{
      {QColor(0, 0, 0), {16, 128, 128}},   {QColor(255, 255, 255), {235, 128, 128}},
      {QColor(255, 0, 0), {63, 102, 240}}, {QColor(0, 255, 0), {173, 42, 26}},
      {QColor(0, 0, 255), {32, 240, 118}}, {QColor(128, 128, 128), {126, 128, 128}},
  };
  for (QImage::Format format : {QImage::Format_RGBA8888_Premultiplied, QImage::Format_ARGB32,
                                QImage::Format_RGB32, QImage::Format_RGB888}) {
    for (const Case& c : cases) {
      QImage image(6, 4, format);
      image.fill(c.colour);
      const Frame frame = makeEncoderFrame(image);
      ASSERT_EQ(frame->format, AV_PIX_FMT_YUV420P);
      const Sample s = sampleAt(*frame, 5, 3);
      EXPECT_NEAR(s.y, c.expected.y, 1) << c.colour.name().toStdString() << " format " << format;
      EXPECT_NEAR(s.cb, c.expected.cb, 1) << c.colour.name().toStdString();
      EXPECT_NEAR(s.cr, c.expected.cr, 1) << c.colour.name().toStdString();
    }
  }
}

TEST(EncoderFrame, ChromaIsTheMeanOfItsFourPixelsAndLumaStaysPerPixel) {
  QImage image(2, 2, QImage::Format_RGBA8888_Premultiplied);
  image.setPixelColor(0, 0, QColor(255, 255, 255));
  image.setPixelColor(1, 0, QColor(0, 0, 0));
  image.setPixelColor(0, 1, QColor(0, 0, 255));
  image.setPixelColor(1, 1, QColor(0, 0, 255));
  const Frame frame = makeEncoderFrame(image);
  EXPECT_EQ(sampleAt(*frame, 0, 0).y, 235);
  EXPECT_EQ(sampleAt(*frame, 1, 0).y, 16);
  // The mean colour (64, 64, 191): Cb 128 + 0.4392 × (191 - 0.0722×191 -
  // 0.9278×64) / 0.9278 ≈ 184.
  EXPECT_NEAR(sampleAt(*frame, 0, 0).cb, 184, 1);
}

TEST(EncoderFrame, OddOrEmptySizesAreRefused) {
  EXPECT_THROW(makeEncoderFrame(QImage(3, 2, QImage::Format_RGBA8888)), MediaError);
  EXPECT_THROW(makeEncoderFrame(QImage()), MediaError);
}

}  // namespace
}  // namespace brimlet::media
