#include "export/gif_writer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <cstring>
#include <system_error>

#include "support/temp_dir.h"

extern "C" {
#include <gif_lib.h>
}

namespace brimlet {
namespace {

using brimlet::testing::readFile;
using brimlet::testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

int u16(const Bytes& bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

// One frame of a written file, read back by its own fixed layout.
struct WrittenFrame {
  int controlPacked;
  int delay;
  int transparentIndex;
  int left, top, width, height;
  int imagePacked;
};

// Parses the writer's output: checks the header and that frames follow one
// another up to the trailer, which must be the last byte.
std::vector<WrittenFrame> framesOf(const Bytes& file) {
  std::vector<WrittenFrame> frames;
  EXPECT_GE(file.size(), 33u);
  std::size_t at = 32;
  while (at < file.size() && file[at] == 0x21) {
    EXPECT_EQ(file[at + 1], 0xF9);
    EXPECT_EQ(file[at + 2], 0x04);
    EXPECT_EQ(file[at + 7], 0x00);
    EXPECT_EQ(file[at + 8], 0x2C);
    WrittenFrame frame{file[at + 3],       u16(file, at + 4),  file[at + 6],
                       u16(file, at + 9),  u16(file, at + 11), u16(file, at + 13),
                       u16(file, at + 15), file[at + 17]};
    EXPECT_TRUE(frame.imagePacked & 0x80);
    at += 18 + (3u << ((frame.imagePacked & 7) + 1));
    ++at;  // LZW minimum code size
    while (file[at] != 0) at += file[at] + 1;
    ++at;
    frames.push_back(frame);
  }
  EXPECT_EQ(at + 1, file.size()) << "trailer";
  if (at < file.size()) {
    EXPECT_EQ(file[at], 0x3B);
  }
  return frames;
}

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// giflib's decoding of a written file.
std::unique_ptr<GifFileType, GifCloser> decode(const std::filesystem::path& file) {
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(file.c_str(), &error));
  EXPECT_TRUE(gif) << GifErrorString(error);
  if (gif) {
    EXPECT_EQ(DGifSlurp(gif.get()), GIF_OK) << GifErrorString(gif->Error);
  }
  return gif;
}

// The colour of a decoded pixel of image `index`, x and y inside the image.
QColor pixelOf(GifFileType* gif, int index, int x, int y) {
  const SavedImage& image = gif->SavedImages[index];
  const int value = image.RasterBits[y * image.ImageDesc.Width + x];
  const GifColorType colour = image.ImageDesc.ColorMap->Colors[value];
  return QColor(colour.Red, colour.Green, colour.Blue);
}

// Quantisation may move a channel by a step or two.
::testing::AssertionResult near(const QColor& actual, const QColor& expected) {
  if (std::abs(actual.red() - expected.red()) <= 2 &&
      std::abs(actual.green() - expected.green()) <= 2 &&
      std::abs(actual.blue() - expected.blue()) <= 2) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << actual.name().toStdString() << " is not near " << expected.name().toStdString();
}

bool isTransparent(GifFileType* gif, int index, int x, int y) {
  GraphicsControlBlock control;
  DGifSavedExtensionToGCB(gif, index, &control);
  const SavedImage& image = gif->SavedImages[index];
  return control.TransparentColor >= 0 &&
         image.RasterBits[y * image.ImageDesc.Width + x] == control.TransparentColor;
}

QImage solid(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
  image.fill(colour);
  return image;
}

TEST(GIFWriterTest, HeaderIsTheLoopingGif89aHeader) {
  TempDir dir;
  GIFWriter writer(dir / "a.gif", 800, 450, 0.05);
  const Bytes header = bytesOf(readFile(dir / "a.gif"));
  const Bytes expected{'G',  'I',  'F',  '8',  '9',  'a',  0x20, 0x03, 0xC2, 0x01, 0x00,
                       0x00, 0x00, 0x21, 0xFF, 0x0B, 'N',  'E',  'T',  'S',  'C',  'A',
                       'P',  'E',  '2',  '.',  '0',  0x03, 0x01, 0x00, 0x00, 0x00};
  EXPECT_EQ(header, expected);

  GIFWriter wide(dir / "b.gif", 70000, 2, 0.05);
  const Bytes clamped = bytesOf(readFile(dir / "b.gif"));
  EXPECT_EQ(u16(clamped, 6), 65535);
  EXPECT_EQ(u16(clamped, 8), 2);
}

TEST(GIFWriterTest, SingleFrameIsWrittenWholeAtTheOrigin) {
  TempDir dir;
  QImage image(40, 30, QImage::Format_RGBA8888_Premultiplied);
  image.fill(QColor(200, 30, 40));
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 20; ++x) image.setPixelColor(x, y, QColor(10, 120, 250));
  }
  GIFWriter writer(dir / "a.gif", 40, 30, 0.05);
  writer.addFrame(image);
  writer.finish();

  const auto frames = framesOf(bytesOf(readFile(dir / "a.gif")));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].controlPacked, 0x04);
  EXPECT_EQ(frames[0].delay, 5);
  EXPECT_EQ(frames[0].left, 0);
  EXPECT_EQ(frames[0].top, 0);
  EXPECT_EQ(frames[0].width, 40);
  EXPECT_EQ(frames[0].height, 30);
  auto gif = decode(dir / "a.gif");
  ASSERT_EQ(gif->ImageCount, 1);
  EXPECT_TRUE(near(pixelOf(gif.get(), 0, 5, 5), QColor(10, 120, 250)));
  EXPECT_TRUE(near(pixelOf(gif.get(), 0, 30, 20), QColor(200, 30, 40)));
}

TEST(GIFWriterTest, UnchangedFrameIsOneTransparentPixel) {
  TempDir dir;
  GIFWriter writer(dir / "a.gif", 64, 48, 0.05);
  writer.addFrame(solid(64, 48, QColor(90, 90, 90)));
  writer.addFrame(solid(64, 48, QColor(90, 90, 90)));
  writer.finish();
  const auto frames = framesOf(bytesOf(readFile(dir / "a.gif")));
  ASSERT_EQ(frames.size(), 2u);
  const WrittenFrame& second = frames[1];
  EXPECT_EQ(second.controlPacked, 0x05);
  EXPECT_EQ(second.delay, 5);
  EXPECT_EQ((std::array{second.left, second.top, second.width, second.height}),
            (std::array{0, 0, 1, 1}));
  auto gif = decode(dir / "a.gif");
  ASSERT_EQ(gif->ImageCount, 2);
  EXPECT_TRUE(isTransparent(gif.get(), 1, 0, 0));
}

TEST(GIFWriterTest, ChangesWithinTheToleranceAccumulateUntilSent) {
  // Frames whose pixel (9, 7) has red 100, then each listed value; whether
  // the frame sends it as a patch at that pixel.
  struct Step {
    int red;
    bool sent;
  };
  const std::vector<std::vector<Step>> series{
      {{106, false}, {107, true}},                // a change of 6 is not sent, 7 is
      {{103, false}, {106, false}, {109, true}},  // +3 per frame: sent at 9 away
      {{107, true}, {110, false}, {114, true}},   // shown holds 107 after the first
  };
  for (const auto& steps : series) {
    TempDir dir;
    GIFWriter writer(dir / "a.gif", 32, 16, 0.05);
    QImage frame = solid(32, 16, QColor(100, 50, 50));
    writer.addFrame(frame);
    for (const Step& step : steps) {
      frame.setPixelColor(9, 7, QColor(step.red, 50, 50));
      writer.addFrame(frame);
    }
    writer.finish();
    const auto frames = framesOf(bytesOf(readFile(dir / "a.gif")));
    ASSERT_EQ(frames.size(), steps.size() + 1);
    auto gif = decode(dir / "a.gif");
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const WrittenFrame& written = frames[i + 1];
      SCOPED_TRACE("red " + std::to_string(steps[i].red));
      EXPECT_EQ(written.width, 1);
      EXPECT_EQ(written.height, 1);
      if (steps[i].sent) {
        EXPECT_EQ(written.left, 9);
        EXPECT_EQ(written.top, 7);
        EXPECT_FALSE(isTransparent(gif.get(), static_cast<int>(i) + 1, 0, 0));
        EXPECT_TRUE(
            near(pixelOf(gif.get(), static_cast<int>(i) + 1, 0, 0), QColor(steps[i].red, 50, 50)));
      } else {
        EXPECT_EQ(written.left, 0);
        EXPECT_EQ(written.top, 0);
        EXPECT_TRUE(isTransparent(gif.get(), static_cast<int>(i) + 1, 0, 0));
      }
    }
  }
}

TEST(GIFWriterTest, PatchIsTheBoundingBoxWithUnchangedPixelsTransparent) {
  TempDir dir;
  GIFWriter writer(dir / "a.gif", 64, 48, 0.1);
  QImage frame = solid(64, 48, QColor(20, 20, 20));
  writer.addFrame(frame);
  frame.setPixelColor(10, 5, QColor(255, 0, 0));
  frame.setPixelColor(30, 20, QColor(0, 0, 255));
  // Green alone changes by 6 here: inside the box, still transparent.
  frame.setPixelColor(20, 10, QColor(20, 26, 20));
  writer.addFrame(frame);
  writer.finish();

  const auto frames = framesOf(bytesOf(readFile(dir / "a.gif")));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].delay, 10);
  EXPECT_EQ((std::array{frames[1].left, frames[1].top, frames[1].width, frames[1].height}),
            (std::array{10, 5, 21, 16}));
  EXPECT_EQ(frames[1].controlPacked, 0x05);
  auto gif = decode(dir / "a.gif");
  EXPECT_TRUE(near(pixelOf(gif.get(), 1, 0, 0), QColor(255, 0, 0)));
  EXPECT_TRUE(near(pixelOf(gif.get(), 1, 20, 15), QColor(0, 0, 255)));
  EXPECT_TRUE(isTransparent(gif.get(), 1, 10, 5));
  EXPECT_TRUE(isTransparent(gif.get(), 1, 1, 0));
}

// Frames coded on several threads reach the file in order, byte for byte as on one, also when
// the last ones are still being coded at the finish.
TEST(GIFWriterTest, FramesCodedOnSeveralThreadsAreTheFramesCodedOnOne) {
  TempDir dir;
  const auto write = [&](const std::filesystem::path& file, int encoders) {
    GIFWriter writer(file, 96, 64, 0.05, encoders);
    for (int i = 0; i < 24; ++i) {
      QImage image = solid(96, 64, QColor(20 + 9 * i, 200 - 7 * i, 90));
      for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) image.setPixelColor((x + 3 * i) % 96, y + 40, Qt::white);
      }
      writer.addFrame(image);
    }
    writer.finish();
    return readFile(file);
  };
  const std::string one = write(dir / "one.gif", 1);
  EXPECT_EQ(framesOf(bytesOf(one)).size(), 24u);
  EXPECT_EQ(write(dir / "four.gif", 4), one);
}

TEST(GIFWriterTest, FrameOfTheWrongSizeIsRefused) {
  TempDir dir;
  GIFWriter writer(dir / "a.gif", 800, 450, 0.05);
  try {
    writer.addFrame(solid(801, 450, Qt::white));
    FAIL() << "no error";
  } catch (const GIFWriter::WriterError& error) {
    EXPECT_EQ(error.kind(), GIFWriter::WriterError::Kind::unexpectedData);
    EXPECT_EQ(error.text(), "frame is 801x450, not 800x450");
  }
}

TEST(GIFWriterTest, FileThatCannotBeCreated) {
  TempDir dir;
  EXPECT_THROW(GIFWriter(dir / "missing" / "a.gif", 8, 8, 0.05), std::system_error);
}

TEST(GIFWriterTest, SecondFinishWritesNothing) {
  TempDir dir;
  GIFWriter writer(dir / "a.gif", 8, 8, 0.05);
  writer.addFrame(solid(8, 8, Qt::red));
  writer.finish();
  const std::string once = readFile(dir / "a.gif");
  writer.finish();
  EXPECT_EQ(readFile(dir / "a.gif"), once);
  EXPECT_EQ(once.back(), '\x3B');
}

TEST(GIFWriterTest, UnfinishedWriterLeavesNoTrailer) {
  TempDir dir;
  {
    GIFWriter writer(dir / "a.gif", 8, 8, 0.05);
    writer.addFrame(solid(8, 8, Qt::red));
  }
  const std::string bytes = readFile(dir / "a.gif");
  EXPECT_GT(bytes.size(), 32u);
  EXPECT_NE(bytes.back(), '\x3B');
}

TEST(GIFWriterTest, DelayIsRoundedAndClamped) {
  const std::pair<double, int> cases[] = {{0.05, 5},        {0.025, 3},     {0.004, 0},
                                          {0.0, 0},         {-1.0, 0},      {655.34, 65534},
                                          {655.355, 65535}, {1000.0, 65535}};
  for (auto [duration, delay] : cases) {
    EXPECT_EQ(GIFWriter::delayFor(duration), delay) << duration;
  }
}

// A one-image GIF: a header with an optional global table, `middle` blocks,
// then an image descriptor (with its local table when `localBits` is set).
Bytes makeGif(std::optional<int> globalBits, std::optional<int> localBits, Bytes middle = {},
              std::uint8_t descriptorFlags = 0) {
  Bytes gif = bytesOf("GIF89a");
  gif.insert(gif.end(), {4, 0, 2, 0});
  gif.push_back(globalBits ? static_cast<std::uint8_t>(0x80 | (*globalBits - 1)) : 0);
  gif.insert(gif.end(), {0, 0});
  if (globalBits) {
    for (int i = 0; i < 3 << *globalBits; ++i) gif.push_back(static_cast<std::uint8_t>(i));
  }
  gif.insert(gif.end(), middle.begin(), middle.end());
  gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 4, 0, 2, 0});
  std::uint8_t packed = descriptorFlags;
  if (localBits) packed |= static_cast<std::uint8_t>(0x80 | (*localBits - 1));
  gif.push_back(packed);
  if (localBits) {
    for (int i = 0; i < 3 << *localBits; ++i) gif.push_back(static_cast<std::uint8_t>(200 - i));
  }
  gif.insert(gif.end(), {2, 3, 0xAA, 0xBB, 0xCC, 0x00, 0x3B});
  return gif;
}

TEST(GIFWriterCopyTest, LocalTableIsKept) {
  const Bytes gif = makeGif(std::nullopt, 2);
  const Bytes frame = GIFWriter::copyImageBlocks(gif, 5, 300, 2);
  const Bytes expected{0x21, 0xF9, 0x04, 0x04, 5,   0,    0,   0,   0x2C, 0x2C, 0x01, 2,
                       0,    4,    0,    2,    0,   0x81, 200, 199, 198,  197,  196,  195,
                       194,  193,  192,  191,  190, 189,  2,   3,   0xAA, 0xBB, 0xCC, 0x00};
  EXPECT_EQ(frame, expected);
}

TEST(GIFWriterCopyTest, GlobalTableMovesIntoTheFrameWithTransparency) {
  // A graphic control block with index 7 transparent, and an interlaced image.
  const Bytes control{0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x07, 0x00};
  const Bytes comment{0x21, 0xFE, 0x02, 'h', 'i', 0x00};
  Bytes middle = comment;
  middle.insert(middle.end(), control.begin(), control.end());
  const Bytes gif = makeGif(3, std::nullopt, middle, 0x40);
  const Bytes frame = GIFWriter::copyImageBlocks(gif, 65535, 1, 258);
  ASSERT_EQ(frame.size(), 18u + 24 + 6);
  EXPECT_EQ((Bytes(frame.begin(), frame.begin() + 8)),
            (Bytes{0x21, 0xF9, 0x04, 0x05, 0xFF, 0xFF, 0x07, 0x00}));
  EXPECT_EQ((Bytes(frame.begin() + 8, frame.begin() + 18)),
            (Bytes{0x2C, 1, 0, 2, 1, 4, 0, 2, 0, 0x82 | 0x40}));
  for (int i = 0; i < 24; ++i) EXPECT_EQ(frame[18 + i], i);
}

TEST(GIFWriterCopyTest, MalformedInputNamesItsFault) {
  Bytes truncated = makeGif(std::nullopt, 2);
  truncated.resize(truncated.size() - 4);
  Bytes notGif = makeGif(std::nullopt, 2);
  notGif[4] = '8';
  Bytes trailerFirst = bytesOf("GIF87a");
  trailerFirst.insert(trailerFirst.end(), {4, 0, 2, 0, 0, 0, 0, 0x3B});
  Bytes unknown = bytesOf("GIF89a");
  unknown.insert(unknown.end(), {4, 0, 2, 0, 0, 0, 0, 0x05});
  Bytes extensionAtEnd = bytesOf("GIF89a");
  extensionAtEnd.insert(extensionAtEnd.end(), {4, 0, 2, 0, 0, 0, 0, 0x21, 0xFE, 0x00});
  const std::pair<Bytes, std::string> cases[] = {
      {bytesOf("GIF8"), "file ends early"},
      {notGif, "no GIF header"},
      {truncated, "file ends early"},
      {extensionAtEnd, "file ends early"},
      {trailerFirst, "no image"},
      {unknown, "unknown block 5"},
      {makeGif(std::nullopt, std::nullopt), "no color table"},
  };
  for (const auto& [gif, text] : cases) {
    try {
      GIFWriter::copyImageBlocks(gif, 5, 0, 0);
      ADD_FAILURE() << "no error for " << text;
    } catch (const GIFWriter::WriterError& error) {
      EXPECT_EQ(error.kind(), GIFWriter::WriterError::Kind::unexpectedData);
      EXPECT_EQ(error.text(), text);
    }
  }
}

}  // namespace
}  // namespace brimlet
