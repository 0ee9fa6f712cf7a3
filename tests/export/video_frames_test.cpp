#include "export/video_frames.h"

#include <gtest/gtest.h>

#include "export/export_error.h"
#include "media/media_error.h"
#include "media_tools.h"
#include "render/engine/yuv_image.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

using brimlet::testing::TempDir;
using fixtures::FixtureVideo;

// The frame number shown at t, or -1 for no picture.
int numberAt(VideoFrames& frames, double t) {
  std::optional<QImage> picture = frames.frame(t);
  if (!picture) return -1;
  EXPECT_EQ(picture->format(), QImage::Format_RGBA8888_Premultiplied);
  return fixtures::readFrameNumber(*picture).value_or(-2);
}

struct Ask {
  double t;
  int heldEnds;  // frame number with holdsEnds; -1 none
  int open;      // without holdsEnds
};

// 60 frames at 30 fps: 0 ... 59, the last one shown from 59/30 s to 2 s.
const Ask kAsks[] = {
    {-1.0, 0, -1}, {0.0, 0, 0},         {0.5 / 30, 0, 0}, {1.0 / 30, 1, 1}, {29.0 / 30, 29, 29},
    {1.0, 30, 30}, {59.0 / 30, 59, 59}, {1.99, 59, 59},   {2.0, 59, -1},    {100.0, 59, -1},
};

class VideoFramesCodecTest : public ::testing::TestWithParam<media::VideoCodec> {};

TEST_P(VideoFramesCodecTest, PictureAtOrBeforeEachTime) {
  TempDir dir;
  FixtureVideo video;
  video.frameRate = 30;
  video.frameCount = 60;
  video.codec = GetParam();
  fixtures::writeFixtureVideo(dir / "recording.mov", video);

  for (bool holdsEnds : {true, false}) {
    auto frames = VideoFrames::open(dir / "recording.mov", holdsEnds, 0);
    ASSERT_TRUE(frames);
    EXPECT_NEAR(frames->end(), 2.0, 1e-9);
    for (const Ask& ask : kAsks) {
      EXPECT_EQ(numberAt(*frames, ask.t), holdsEnds ? ask.heldEnds : ask.open)
          << "t = " << ask.t << (holdsEnds ? " holding ends" : "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoFramesCodecTest,
                         ::testing::Values(media::VideoCodec::h264, media::VideoCodec::hevc));

TEST(VideoFramesTest, OffsetAndTimesThatGoBack) {
  TempDir dir;
  FixtureVideo video;
  video.frameRate = 30;
  video.frameCount = 120;
  fixtures::writeFixtureVideo(dir / "webcam.mov", video);
  auto frames = VideoFrames::open(dir / "webcam.mov", false, 2.0);
  ASSERT_TRUE(frames);
  EXPECT_EQ(numberAt(*frames, 1.9), -1);
  EXPECT_EQ(numberAt(*frames, 2.0), 0);
  EXPECT_EQ(numberAt(*frames, 5.0), 90);
  EXPECT_EQ(numberAt(*frames, 3.0), 90);
  EXPECT_EQ(numberAt(*frames, 5.0 + 1.0 / 30), 91);
  EXPECT_EQ(numberAt(*frames, 6.0), -1);
}

TEST(VideoFramesTest, RepeatedAsksShareOnePicture) {
  TempDir dir;
  fixtures::writeFixtureVideo(dir / "recording.mov", FixtureVideo{});
  auto frames = VideoFrames::open(dir / "recording.mov", true, 0);
  ASSERT_TRUE(frames);
  const QImage first = *frames->frame(0.001);
  const QImage again = *frames->frame(0.002);
  EXPECT_EQ(first.constBits(), again.constBits());
  frames->cancelReading();
  // Pictures handed out outlive the reader.
  frames.reset();
  EXPECT_EQ(fixtures::readFrameNumber(first), 0);
}

TEST(VideoFramesTest, StartOffsetOfAnEditList) {
  // An empty edit puts the first picture 2 s into the movie.
  TempDir dir;
  FixtureVideo video;
  video.frameRate = 30;
  video.frameCount = 30;
  fixtures::writeFixtureVideo(dir / "plain.mov", video);
  ASSERT_TRUE(brimlet::testing::runFfmpeg({"-itsoffset", "2", "-i", (dir / "plain.mov").string(),
                                           "-c", "copy", (dir / "recording.mov").string()}));
  auto frames = VideoFrames::open(dir / "recording.mov", false, 0);
  ASSERT_TRUE(frames);
  EXPECT_NEAR(frames->end(), 3.0, 1e-3);
  EXPECT_EQ(numberAt(*frames, 1.0), -1);
  EXPECT_EQ(numberAt(*frames, 2.0), 0);
  EXPECT_EQ(numberAt(*frames, 2.0 + 10.0 / 30), 10);
  EXPECT_EQ(numberAt(*frames, 2.99), 29);
  EXPECT_EQ(numberAt(*frames, 3.0), -1);
}

TEST(VideoFramesTest, EditListThatSkipsTheFirstSecond) {
  // Copying from 1 s keeps the pictures from the key frame at 0 on and hides
  // the first second with an edit list: picture 30 shows at 0.
  TempDir dir;
  FixtureVideo video;
  video.frameRate = 30;
  video.frameCount = 60;
  fixtures::writeFixtureVideo(dir / "plain.mov", video);
  ASSERT_TRUE(brimlet::testing::runFfmpeg({"-ss", "1", "-i", (dir / "plain.mov").string(), "-c",
                                           "copy", (dir / "recording.mov").string()}));
  auto frames = VideoFrames::open(dir / "recording.mov", true, 0);
  ASSERT_TRUE(frames);
  EXPECT_EQ(numberAt(*frames, -0.5), 30);
  EXPECT_EQ(numberAt(*frames, 0.0), 30);
  EXPECT_EQ(numberAt(*frames, 0.5), 45);
  EXPECT_EQ(numberAt(*frames, 0.99), 59);
}

TEST(VideoFramesTest, FileWithoutVideoGivesNoReader) {
  TempDir dir;
  const auto file = dir / "sound.mov";
  ASSERT_TRUE(brimlet::testing::runFfmpeg(
      {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "0.5", file.string()}));
  EXPECT_EQ(VideoFrames::open(file, true, 0), nullptr);
}

TEST(VideoFramesTest, UnreadableFilesFailToOpen) {
  TempDir dir;
  brimlet::testing::writeFile(dir / "recording.mov", "not a movie");
  EXPECT_THROW(VideoFrames::open(dir / "recording.mov", true, 0), MediaError);
  EXPECT_THROW(VideoFrames::open(dir / "missing.mov", true, 0), MediaError);
}

TEST(ExportErrorTest, Descriptions) {
  EXPECT_STREQ(ExportError::cannotStart("writer").what(), "Export could not start: writer");
  EXPECT_STREQ(ExportError::failed("append failed").what(), "Export failed: append failed");
  EXPECT_STREQ(ExportError::noVideoTrack().what(), "The recording has no video track.");
  EXPECT_EQ(ExportError::failed("x").text(), "x");
}

// The screen picture reaches the compositor with its own colours, whatever its pixel format,
// matrix and range: the decoder's planes where the compositor converts them, RGBA otherwise.
TEST(VideoFramesTest, PicturesKeepTheirColoursInEveryFormat) {
  struct Case {
    const char* name;
    const char* scale;  // the conversion ffmpeg makes orange with
    const char* tags;   // and the matrix and range the file is tagged with
    const char* format;
    bool planes;
  };
  const Case cases[] = {
      {"BT.709", "out_color_matrix=bt709:out_range=limited", "bt709:tv", "yuv420p", true},
      {"BT.601", "out_color_matrix=bt601:out_range=limited", "smpte170m:tv", "yuv420p", true},
      {"full range", "out_color_matrix=bt709:out_range=full", "bt709:pc", "yuvj420p", true},
      {"BT.2020", "out_color_matrix=bt2020:out_range=limited", "bt2020nc:tv", "yuv420p", true},
      {"4:4:4", "out_color_matrix=bt709:out_range=limited", "bt709:tv", "yuv444p", false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / (std::string(c.name) + ".mov");
    const std::string tags = c.tags;
    std::vector<std::string> arguments = {"-f",           "lavfi",
                                          "-i",           "color=c=0xE07020:size=64x48:rate=10",
                                          "-t",           "0.3",
                                          "-vf",          std::string("scale=") + c.scale,
                                          "-c:v",         "libx264",
                                          "-qp",          "0",
                                          "-pix_fmt",     c.format,
                                          "-colorspace",  tags.substr(0, tags.find(':')),
                                          "-color_range", tags.substr(tags.find(':') + 1)};
    arguments.push_back(file.string());
    ASSERT_TRUE(brimlet::testing::runFfmpeg(arguments));
    auto frames = VideoFrames::open(file, true, 0);
    ASSERT_TRUE(frames);
    const std::optional<ScreenPicture> picture = frames->picture(0.1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(std::holds_alternative<engine::YuvImage>(*picture), c.planes);
    engine::Image drawn(64, 48);
    if (const auto* planes = std::get_if<engine::YuvImage>(&*picture)) {
      engine::resample(*planes, drawn, {1, 1, 0, 0}, drawn.rect());
    } else {
      drawn = std::get<engine::Image>(*picture);
    }
    const engine::Pixel p = drawn.pixel(30, 20);
    EXPECT_NEAR(p.r, 0xE0, 3);
    EXPECT_NEAR(p.g, 0x70, 3);
    EXPECT_NEAR(p.b, 0x20, 3);
  }
}

}  // namespace
}  // namespace brimlet
