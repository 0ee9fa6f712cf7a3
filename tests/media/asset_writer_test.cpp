#include "media/asset_writer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/cpu_count.h"
#include "media/media_error.h"
#include "media/video_decoder.h"
#include "media_tools.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet::media {
namespace {

using brimlet::testing::probe;
using brimlet::testing::TempDir;

// The settings an export gives its video input.
VideoInputSettings exportSettings(int width, int height, int frameRate) {
  VideoInputSettings settings;
  settings.width = width;
  settings.height = height;
  settings.averageBitRate = 2'000'000;
  settings.expectedSourceFrameRate = frameRate;
  settings.bt709ColorProperties = true;
  return settings;
}

void writeNumberedFrames(AssetWriter& writer, AssetWriterVideoInput& input, int count) {
  const VideoInputSettings& settings = input.settings();
  const int fps = *settings.expectedSourceFrameRate;
  ASSERT_TRUE(writer.startWriting()) << writer.errorDescription().value_or("");
  writer.startSession({0, fps});
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(input.isReadyForMoreMediaData());
    ASSERT_TRUE(
        input.append(fixtures::makeFixtureFrame(settings.width, settings.height, i), {i, fps}))
        << writer.errorDescription().value_or("");
  }
  ASSERT_TRUE(writer.finishWriting()) << writer.errorDescription().value_or("");
  EXPECT_EQ(writer.status(), AssetWriter::Status::completed);
}

struct Mp4Case {
  int width;
  int height;
  int frameRate;
  std::optional<int> level;
  int frames;
  const char* rate;
  const char* expectedLevel;  // ffprobe's number; null: any
};

class Mp4WriterTest : public ::testing::TestWithParam<Mp4Case> {};

TEST_P(Mp4WriterTest, WritesHighProfileBt709LimitedRange) {
  const Mp4Case& c = GetParam();
  TempDir dir;
  const auto file = dir / "export.mp4";
  VideoInputSettings settings = exportSettings(c.width, c.height, c.frameRate);
  settings.h264Level = c.level;
  auto writer = makeAssetWriter(file, AssetFileType::mpeg4);
  AssetWriterVideoInput& input = writer->addVideoInput(settings);
  writeNumberedFrames(*writer, input, c.frames);

  const auto report = probe(file, {"-count_frames"});
  ASSERT_EQ(report["streams"].size(), 1u);
  const auto& stream = report["streams"][0];
  EXPECT_EQ(report["format"]["format_name"], "mov,mp4,m4a,3gp,3g2,mj2");
  EXPECT_EQ(stream["codec_name"], "h264");
  EXPECT_EQ(stream["profile"], "High");
  EXPECT_EQ(stream["width"], c.width);
  EXPECT_EQ(stream["height"], c.height);
  EXPECT_EQ(stream["pix_fmt"], "yuv420p");
  EXPECT_EQ(stream["r_frame_rate"], c.rate);
  EXPECT_EQ(stream["avg_frame_rate"], c.rate);
  EXPECT_EQ(stream["nb_read_frames"], std::to_string(c.frames));
  EXPECT_EQ(stream["color_range"], "tv");
  EXPECT_EQ(stream["color_space"], "bt709");
  EXPECT_EQ(stream["color_primaries"], "bt709");
  EXPECT_EQ(stream["color_transfer"], "bt709");
  if (c.expectedLevel != nullptr) {
    EXPECT_EQ(std::to_string(stream["level"].get<int>()), c.expectedLevel);
  }
  EXPECT_DOUBLE_EQ(std::stod(stream["start_time"].get<std::string>()), 0.0);
  EXPECT_NEAR(std::stod(stream["duration"].get<std::string>()),
              static_cast<double>(c.frames) / c.frameRate, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Formats, Mp4WriterTest,
                         ::testing::Values(Mp4Case{320, 180, 60, std::nullopt, 31, "60/1", nullptr},
                                           Mp4Case{640, 360, 30, 40, 31, "30/1", "40"},
                                           Mp4Case{800, 450, 20, std::nullopt, 12, "20/1",
                                                   nullptr}));

TEST(AssetWriterTest, FramesReadBackInOrderAtTheirTimes) {
  // Export settings allow B-frames, so the file needs an edit list to start
  // at 0; the decoder must apply it.
  TempDir dir;
  const auto file = dir / "export.mp4";
  auto writer = makeAssetWriter(file, AssetFileType::mpeg4);
  AssetWriterVideoInput& input = writer->addVideoInput(exportSettings(320, 180, 60));
  writeNumberedFrames(*writer, input, 45);

  auto decoder = VideoDecoder::open(file);
  ASSERT_TRUE(decoder);
  decoder->start();
  EXPECT_NEAR(decoder->end(), 45.0 / 60, 1e-3);
  for (int i = 0; i < 45; ++i) {
    auto frame = decoder->next();
    ASSERT_TRUE(frame) << "frame " << i;
    EXPECT_EQ(frame->time, i / 60.0) << "frame " << i;
    EXPECT_EQ(fixtures::readFrameNumber(decoder->toImage(*frame->frame)), i);
  }
  EXPECT_FALSE(decoder->next());
}

TEST(AssetWriterTest, ReplacesAnExistingFile) {
  TempDir dir;
  const auto file = dir / "export.mp4";
  brimlet::testing::writeFile(file, std::string(100000, 'x'));
  auto writer = makeAssetWriter(file, AssetFileType::mpeg4);
  writeNumberedFrames(*writer, writer->addVideoInput(exportSettings(320, 180, 30)), 3);
  EXPECT_EQ(probe(file)["streams"][0]["nb_frames"], "3");
}

TEST(AssetWriterTest, WrongFrameSizeFailsTheWriter) {
  TempDir dir;
  const auto file = dir / "export.mp4";
  auto writer = makeAssetWriter(file, AssetFileType::mpeg4);
  AssetWriterVideoInput& input = writer->addVideoInput(exportSettings(320, 180, 30));
  ASSERT_TRUE(writer->startWriting());
  writer->startSession({0, 30});
  EXPECT_TRUE(input.append(fixtures::makeFixtureFrame(320, 180, 0), {0, 30}));
  EXPECT_FALSE(input.append(fixtures::makeFixtureFrame(322, 180, 1), {1, 30}));
  EXPECT_EQ(writer->status(), AssetWriter::Status::failed);
  EXPECT_EQ(writer->errorDescription(), "frame is 322x180, not 320x180");
  EXPECT_FALSE(input.isReadyForMoreMediaData());
  EXPECT_FALSE(input.append(fixtures::makeFixtureFrame(320, 180, 2), {2, 30}));
  EXPECT_FALSE(writer->finishWriting());
  // A failed writer is dropped without finishing: the unfinished file stays.
  writer.reset();
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(AssetWriterTest, FrameTimesMustRise) {
  TempDir dir;
  auto writer = makeAssetWriter(dir / "a.mp4", AssetFileType::mpeg4);
  AssetWriterVideoInput& input = writer->addVideoInput(exportSettings(320, 180, 30));
  ASSERT_TRUE(writer->startWriting());
  writer->startSession({0, 30});
  EXPECT_TRUE(input.append(fixtures::makeFixtureFrame(320, 180, 0), {1, 30}));
  EXPECT_FALSE(input.append(fixtures::makeFixtureFrame(320, 180, 1), {1, 30}));
  EXPECT_EQ(writer->status(), AssetWriter::Status::failed);
}

TEST(AssetWriterTest, CancelRemovesTheFile) {
  TempDir dir;
  const auto file = dir / "export.mp4";
  auto writer = makeAssetWriter(file, AssetFileType::mpeg4);
  AssetWriterVideoInput& input = writer->addVideoInput(exportSettings(320, 180, 30));
  ASSERT_TRUE(writer->startWriting());
  writer->startSession({0, 30});
  ASSERT_TRUE(input.append(fixtures::makeFixtureFrame(320, 180, 0), {0, 30}));
  ASSERT_TRUE(std::filesystem::exists(file));
  writer->cancelWriting();
  EXPECT_EQ(writer->status(), AssetWriter::Status::cancelled);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(input.append(fixtures::makeFixtureFrame(320, 180, 1), {1, 30}));
}

TEST(AssetWriterTest, StartFailsInAMissingFolder) {
  TempDir dir;
  auto writer = makeAssetWriter(dir / "missing" / "export.mp4", AssetFileType::mpeg4);
  writer->addVideoInput(exportSettings(320, 180, 30));
  EXPECT_FALSE(writer->startWriting());
  EXPECT_EQ(writer->status(), AssetWriter::Status::failed);
  EXPECT_EQ(writer->errorDescription(), "No such file or directory");
}

TEST(AssetWriterTest, RefusesOddSizes) {
  TempDir dir;
  auto writer = makeAssetWriter(dir / "a.mp4", AssetFileType::mpeg4);
  EXPECT_THROW(writer->addVideoInput(exportSettings(321, 180, 30)), MediaError);
}

TEST(AssetWriterTest, MoviesCarryThePlatformCodecTags) {
  const std::pair<VideoCodec, std::pair<const char*, const char*>> cases[] = {
      {VideoCodec::h264, {"h264", "avc1"}}, {VideoCodec::hevc, {"hevc", "hvc1"}}};
  for (const auto& [codec, names] : cases) {
    TempDir dir;
    const auto file = dir / "recording.mov";
    fixtures::FixtureVideo video;
    video.codec = codec;
    video.frameCount = 5;
    fixtures::writeFixtureVideo(file, video);
    const auto report = probe(file);
    EXPECT_EQ(report["format"]["format_name"], "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_EQ(report["streams"][0]["codec_name"], names.first);
    EXPECT_EQ(report["streams"][0]["codec_tag_string"], names.second);
    EXPECT_EQ(report["streams"][0]["color_primaries"], "bt709");
  }
}

TEST(AssetWriterTest, FragmentedMovieReadsBack) {
  TempDir dir;
  const auto file = dir / "recording.mov";
  auto writer = makeAssetWriter(file, AssetFileType::quickTimeMovie);
  writer->setMovieFragmentInterval(0.25);
  VideoInputSettings settings = exportSettings(320, 180, 60);
  settings.allowFrameReordering = false;
  settings.expectsMediaDataInRealTime = true;
  settings.mediaTimeScale = 600;
  writeNumberedFrames(*writer, writer->addVideoInput(settings), 60);

  const auto report = probe(file, {"-show_entries", "stream=time_base"});
  EXPECT_EQ(report["streams"][0]["time_base"], "1/600");
  auto decoder = VideoDecoder::open(file);
  ASSERT_TRUE(decoder);
  decoder->start();
  int count = 0;
  while (auto frame = decoder->next()) {
    EXPECT_EQ(frame->time, count / 60.0);
    EXPECT_EQ(fixtures::readFrameNumber(decoder->toImage(*frame->frame)), count);
    ++count;
  }
  EXPECT_EQ(count, 60);
}

// A live source's encoder runs on as many slice threads as its picture's
// size needs, whatever the number of CPUs (more only slow it down), each on
// a slice of every picture, so that the decoders of the take can split its
// pictures as well.
TEST(AssetWriterTest, LivePicturesAreCutIntoTheSlicesOfAsManyEncoderThreadsAsTheirSizeNeeds) {
  struct Case {
    int width;
    int height;
    int threads;
  };
  for (const Case& c : {Case{640, 360, 1}, Case{1920, 1080, 4}, Case{2880, 1800, 8}}) {
    TempDir dir;
    const auto file = dir / "recording.mov";
    auto writer = makeAssetWriter(file, AssetFileType::quickTimeMovie);
    VideoInputSettings settings = exportSettings(c.width, c.height, 60);
    settings.allowFrameReordering = false;
    settings.expectsMediaDataInRealTime = true;
    writeNumberedFrames(*writer, writer->addVideoInput(settings), 5);

    auto decoder = VideoDecoder::open(file);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->slicesPerPicture(), std::min(usableCpuCount(), c.threads))
        << c.width << "x" << c.height;
  }
}

// A live source sends frames when the picture changes: irregularly, with
// long still stretches. Keyframes still come at least once a second of
// presentation time, and the last frame is held until the session's end.
TEST(AssetWriterTest, IrregularFramesGetTimedKeyframesAndLastUntilTheSessionEnds) {
  TempDir dir;
  const auto file = dir / "recording.mov";
  auto writer = makeAssetWriter(file, AssetFileType::quickTimeMovie);
  writer->setMovieFragmentInterval(1);
  VideoInputSettings settings = exportSettings(320, 180, 60);
  settings.allowFrameReordering = false;
  settings.expectsMediaDataInRealTime = true;
  settings.mediaTimeScale = 600;
  settings.maxKeyFrameIntervalDuration = 1;
  AssetWriterVideoInput& input = writer->addVideoInput(settings);
  ASSERT_TRUE(writer->startWriting());
  writer->startSession({0, 600});
  // Ticks of 600: 0 s to 0.5 s at 60 fps, a frame at 2.5 s, then 3.0 s to
  // 3.2 s; the session ends at 5.25 s.
  std::vector<std::int64_t> ticks;
  for (std::int64_t t = 0; t <= 300; t += 10) ticks.push_back(t);
  ticks.push_back(1500);
  for (std::int64_t t = 1800; t <= 1920; t += 10) ticks.push_back(t);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    ASSERT_TRUE(
        input.append(fixtures::makeFixtureFrame(320, 180, static_cast<int>(i)), {ticks[i], 600}));
  }
  writer->endSession({3150, 600});
  ASSERT_TRUE(writer->finishWriting()) << writer->errorDescription().value_or("");

  const auto report = probe(file, {"-show_entries", "packet=pts,flags"});
  EXPECT_NEAR(std::stod(report["streams"][0]["duration"].get<std::string>()), 5.25, 1.0 / 600);
  std::vector<std::int64_t> keys;
  std::size_t packets = 0;
  for (const auto& packet : report["packets"]) {
    ++packets;
    if (packet["flags"].get<std::string>().find('K') != std::string::npos) {
      keys.push_back(packet["pts"].get<std::int64_t>());
    }
  }
  EXPECT_EQ(packets, ticks.size());
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), 0);
  // Every frame at least 600 ticks after the last keyframe is one.
  EXPECT_EQ(keys, (std::vector<std::int64_t>{0, 1500}));
}

}  // namespace
}  // namespace brimlet::media
