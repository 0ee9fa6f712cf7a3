#include "capture/webcam_file_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "capture/recording_error.h"
#include "media/video_decoder.h"
#include "media_tools.h"
#include "platform/camera/fake_camera.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using platform::CameraFrame;
using platform::CameraPixelFormat;
using platform::FakeCameraSource;

CameraFrame picture(int index, int width = 320, int height = 240,
                    CameraPixelFormat format = CameraPixelFormat::nv12) {
  return FakeCameraSource::makeFrame(width, height, format, index, 0);
}

struct DecodedVideo {
  int width = 0;
  int height = 0;
  std::vector<double> times;
};

DecodedVideo decode(const std::filesystem::path& path) {
  DecodedVideo video;
  auto decoder = media::VideoDecoder::open(path);
  if (!decoder) return video;
  decoder->start();
  video.width = decoder->width();
  video.height = decoder->height();
  while (auto frame = decoder->next()) video.times.push_back(frame->time);
  return video;
}

TEST(WebcamFileWriter, KeepsPicturesAtLeastOneMillisecondApart) {
  testing::TempDir dir;
  WebcamFileWriter writer(dir / "webcam.mov");
  const double start = 100;
  // 0.0005 s after the last written picture: dropped; 0.002 s: written; an
  // equal or earlier time: dropped.
  const std::vector<double> offsets{0, 0.0005, 0.002, 0.002, 0.001, 0.1, 0.2};
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    writer.append(picture(static_cast<int>(i)), start + offsets[i]);
  }
  writer.finish();
  ASSERT_FALSE(writer.error());
  EXPECT_EQ(writer.startHostTime(), start);
  EXPECT_EQ(writer.lastHostTime(), start + 0.2);
  const DecodedVideo video = decode(dir / "webcam.mov");
  ASSERT_EQ(video.times.size(), 4u);
  EXPECT_NEAR(video.times[1], 0.002, 1e-4);
  EXPECT_NEAR(video.times[2], 0.1, 1e-4);

  const nlohmann::json probed = testing::probe(dir / "webcam.mov");
  const auto& stream = probed["streams"][0];
  EXPECT_EQ(stream["codec_name"], "h264");
  EXPECT_EQ(stream["time_base"], "1/90000");
}

TEST(WebcamFileWriter, KeyframesComeAtLeastOnceASecond) {
  testing::TempDir dir;
  WebcamFileWriter writer(dir / "webcam.mov");
  for (int i = 0; i < 100; ++i) writer.append(picture(i), 10 + i / 30.0);
  writer.finish();
  ASSERT_FALSE(writer.error());
  const nlohmann::json probed =
      testing::probe(dir / "webcam.mov", {"-show_entries", "packet=pts,flags"});
  std::int64_t lastKey = -1;
  std::int64_t farthest = 0;
  for (const auto& packet : probed["packets"]) {
    const std::int64_t pts = packet["pts"].get<std::int64_t>();
    if (packet["flags"].get<std::string>().find('K') != std::string::npos) lastKey = pts;
    ASSERT_GE(lastKey, 0) << "the first picture is no keyframe";
    farthest = std::max(farthest, pts - lastKey);
  }
  EXPECT_LT(farthest, 90000) << "ticks of 1/90000 s after a keyframe";
}

TEST(WebcamFileWriter, FileTakesTheFirstSizeAndScalesLaterPictures) {
  for (CameraPixelFormat format : {CameraPixelFormat::nv12, CameraPixelFormat::yuyv}) {
    testing::TempDir dir;
    WebcamFileWriter writer(dir / "webcam.mov");
    writer.append(picture(0, 320, 240, format), 1);
    writer.append(picture(1, 640, 360, format), 1.04);
    writer.append(picture(2, 160, 90, format), 1.08);
    writer.finish();
    ASSERT_FALSE(writer.error());
    const DecodedVideo video = decode(dir / "webcam.mov");
    EXPECT_EQ(video.width, 320);
    EXPECT_EQ(video.height, 240);
    EXPECT_EQ(video.times.size(), 3u);
  }
}

TEST(WebcamFileWriter, DecodesJpegPictures) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "JPG")) GTEST_SKIP() << "no JPEG writer in this Qt";
  testing::TempDir dir;
  WebcamFileWriter writer(dir / "webcam.mov");
  for (int i = 0; i < 3; ++i) {
    CameraFrame frame;
    frame.width = 64;
    frame.height = 48;
    frame.format = CameraPixelFormat::mjpeg;
    frame.data = std::make_shared<std::vector<std::uint8_t>>(jpeg.begin(), jpeg.end());
    writer.append(frame, i * 0.04);
  }
  writer.finish();
  ASSERT_FALSE(writer.error());
  EXPECT_EQ(decode(dir / "webcam.mov").times.size(), 3u);
}

TEST(WebcamFileWriter, FinishingWithoutAPictureWritesNothingAndReportsNothing) {
  testing::TempDir dir;
  WebcamFileWriter writer(dir / "webcam.mov");
  writer.finish();
  EXPECT_FALSE(writer.error());
  EXPECT_FALSE(writer.startHostTime());
  EXPECT_FALSE(std::filesystem::exists(dir / "webcam.mov"));
}

TEST(WebcamFileWriter, FileThatCannotStartKeepsItsErrorAndIgnoresPictures) {
  testing::TempDir dir;
  WebcamFileWriter writer(dir / "gone" / "webcam.mov");
  writer.append(picture(0), 1);
  ASSERT_TRUE(writer.error());
  const std::exception_ptr first = writer.error();
  writer.append(picture(1), 2);
  writer.finish();
  EXPECT_EQ(writer.error(), first);
  EXPECT_FALSE(writer.startHostTime());
}

}  // namespace
}  // namespace brimlet
