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

TEST(EncoderFrame, EveryColumnConvertsAlikeWhereverItLies) {
  // Wide rows go sixteen pixels at a time and their ends one by one: a picture and the same
  // picture moved right by two pixels must give the same samples, column for column, though
  // their columns fall on different sides of that split.
  for (QImage::Format format : {QImage::Format_RGBA8888_Premultiplied, QImage::Format_ARGB32}) {
    QImage image(38, 6, format);
    QImage moved(40, 6, format);
    moved.fill(QColor(9, 200, 77));
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor colour((x * 37 + y * 11) % 256, (x * y * 5 + 3) % 256, (x ^ (y * 29)) % 256);
        image.setPixelColor(x, y, colour);
        moved.setPixelColor(x + 2, y, colour);
      }
    }
    const Frame a = makeEncoderFrame(image);
    const Frame b = makeEncoderFrame(moved);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const Sample p = sampleAt(*a, x, y), q = sampleAt(*b, x + 2, y);
        ASSERT_EQ(p.y, q.y) << x << "," << y << " format " << format;
        ASSERT_EQ(p.cb, q.cb) << x << "," << y << " format " << format;
        ASSERT_EQ(p.cr, q.cr) << x << "," << y << " format " << format;
      }
    }
  }
}

TEST(EncoderFrame, OddOrEmptySizesAreRefused) {
  EXPECT_THROW(makeEncoderFrame(QImage(3, 2, QImage::Format_RGBA8888)), MediaError);
  EXPECT_THROW(makeEncoderFrame(QImage()), MediaError);
}

}  // namespace
}  // namespace brimlet::media
