#include "media/seekable_video_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "media/frame_converter.h"
#include "media_tools.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet::media {
namespace {

using brimlet::testing::TempDir;

constexpr int kFps = 60;
constexpr int kFrames = 600;  // 10 s: the encoder places keyframes 250 frames apart

class SeekableVideoReaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    fixtures::FixtureVideo video{160, 96, kFps, kFrames};
    fixtures::writeFixtureVideo(file(), video);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::filesystem::path file() { return *dir_ / "recording.mov"; }

  int numberAt(SeekableVideoReader& reader, double t) {
    const VideoPicture picture = reader.pictureAt(t);
    EXPECT_LE(picture.time, std::max(t, 0.0) + 1e-9);
    return fixtures::readFrameNumber(converter_.toImage(*picture.frame)).value_or(-1);
  }

  static TempDir* dir_;
  FrameConverter converter_;
};

TempDir* SeekableVideoReaderTest::dir_ = nullptr;

int expectedNumber(double t) {
  return std::clamp(static_cast<int>(std::floor(t * kFps + 1e-9)), 0, kFrames - 1);
}

TEST_F(SeekableVideoReaderTest, EverySeekShowsThePictureAtItsTarget) {
  auto reader = SeekableVideoReader::open(file());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->width(), 160);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> times(0, 10);
  std::vector<double> targets{-1.0,         0.0,          9.99,      12.0, 4.5, 4.5 + 0.5 / kFps,
                              250.0 / kFps, 249.0 / kFps, 1.0 / kFps};
  for (int i = 0; i < 20; ++i) targets.push_back(times(random));
  for (double t : targets) EXPECT_EQ(numberAt(*reader, t), expectedNumber(t)) << "t = " << t;
}

TEST_F(SeekableVideoReaderTest, SteppingAroundThePlayheadDecodesNothingAgain) {
  auto reader = SeekableVideoReader::open(file());
  ASSERT_TRUE(reader);
  // Late in a group of pictures, so that a seek would decode about 200.
  const int start = 450;
  EXPECT_EQ(numberAt(*reader, start / 60.0), start);
  const std::int64_t decoded = reader->decodedCount();
  for (int back = 1; back <= 5; ++back) {
    EXPECT_EQ(numberAt(*reader, (start - back) / 60.0), start - back);
  }
  EXPECT_EQ(numberAt(*reader, start / 60.0), start);
  EXPECT_EQ(reader->decodedCount(), decoded);

  // Playing on decodes each later picture once.
  for (int k = 1; k <= 30; ++k) EXPECT_EQ(numberAt(*reader, (start + k) / 60.0), start + k);
  EXPECT_LE(reader->decodedCount(), decoded + 30);

  // A step back past the cache seeks again, and leaves the pictures before
  // the new playhead cached for the next steps.
  EXPECT_EQ(numberAt(*reader, 400.0 / 60), 400);
  const std::int64_t afterSeek = reader->decodedCount();
  for (int back = 1; back <= 5; ++back)
    EXPECT_EQ(numberAt(*reader, (400.0 - back) / 60), 400 - back);
  EXPECT_EQ(reader->decodedCount(), afterSeek);
}

TEST_F(SeekableVideoReaderTest, ReadsAheadUpToItsCapacity) {
  auto reader = SeekableVideoReader::open(file(), {.behind = 2, .ahead = 4});
  ASSERT_TRUE(reader);
  EXPECT_EQ(numberAt(*reader, 1.0), 60);
  const std::int64_t decoded = reader->decodedCount();
  int more = 0;
  while (reader->readAhead()) ++more;
  EXPECT_LE(more, 4);
  EXPECT_GE(more, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(numberAt(*reader, (60.0 + k) / 60), 60 + k);
  EXPECT_EQ(reader->decodedCount(), decoded + more);
  // The end: the last picture is held and nothing more is read.
  EXPECT_EQ(numberAt(*reader, 20.0), kFrames - 1);
  EXPECT_FALSE(reader->readAhead());
}

TEST_F(SeekableVideoReaderTest, AStoppedAskDecodesNoFurtherAndLeavesTheReaderUsable) {
  auto reader = SeekableVideoReader::open(file());
  ASSERT_TRUE(reader);
  std::stop_source stop;
  stop.request_stop();
  const std::int64_t before = reader->decodedCount();
  const VideoPicture early = reader->pictureAt(490.0 / kFps, stop.get_token());
  EXPECT_LE(early.time, 490.0 / kFps);
  EXPECT_LE(reader->decodedCount() - before, 2);
  EXPECT_EQ(numberAt(*reader, 490.0 / kFps), 490);
}

// Pictures cut into slices decode on slice threads: what a seek shows and what decoding on one
// thread front to back gives must be the same pictures, sliced or not.
TEST(SeekableVideoReaderSlicesTest, SeeksShowThePicturesOfPlainDecodingSlicedOrNot) {
  TempDir dir;
  for (const int slices : {4, 1}) {
    SCOPED_TRACE(::testing::Message() << slices << " slices");
    const auto file = dir / ("slices-" + std::to_string(slices) + ".mov");
    ASSERT_TRUE(brimlet::testing::runFfmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-t", "2", "-pix_fmt", "yuv420p",
         "-c:v", "libx264", "-preset", "superfast", "-x264-params",
         "slices=" + std::to_string(slices) + ":keyint=30:bframes=0", file.string()}));

    std::unique_ptr<VideoDecoder> plain = VideoDecoder::open(file);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->slicesPerPicture(), slices);
    plain->start(1);
    std::unique_ptr<VideoDecoder> sliced = VideoDecoder::open(file);
    sliced->start(4, VideoDecoder::Threading::slices);
    std::vector<std::pair<double, QImage>> pictures;
    while (auto decoded = plain->next()) {
      pictures.emplace_back(decoded->time, plain->toImage(*decoded->frame));
      auto other = sliced->next();
      ASSERT_TRUE(other);
      EXPECT_EQ(other->time, decoded->time);
      EXPECT_TRUE(sliced->toImage(*other->frame) == pictures.back().second)
          << "picture at " << decoded->time;
    }
    EXPECT_FALSE(sliced->next());
    ASSERT_EQ(pictures.size(), 60u);

    auto reader = SeekableVideoReader::open(file);
    ASSERT_TRUE(reader);
    FrameConverter converter;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> indices(0, 59);
    std::vector<int> targets{59, 58, 29, 30, 0, 31, 31};
    for (int i = 0; i < 12; ++i) targets.push_back(indices(random));
    for (int index : targets) {
      const VideoPicture picture = reader->pictureAt(pictures[index].first);
      EXPECT_EQ(picture.time, pictures[index].first);
      EXPECT_TRUE(converter.toImage(*picture.frame) == pictures[index].second)
          << "picture " << index;
    }
  }
}

TEST(SeekableVideoReaderOpenTest, AFileWithoutVideoGivesNoReader) {
  TempDir dir;
  const auto sound = dir / "system.caf";
  ASSERT_TRUE(brimlet::testing::runFfmpeg(
      {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "0.2", sound.string()}));
  EXPECT_EQ(SeekableVideoReader::open(sound), nullptr);
}

}  // namespace
}  // namespace brimlet::media
