#include "tools/recording_fixture.h"

#include <gtest/gtest.h>

#include "media/video_decoder.h"
#include "model/recording_bundle.h"
#include "support/temp_dir.h"

namespace brimlet::fixtures {
namespace {

// The picture shown at `t` seconds of the file's own timeline.
QImage pictureAt(const std::filesystem::path& file, double t) {
  std::unique_ptr<media::VideoDecoder> decoder = media::VideoDecoder::open(file);
  if (!decoder) return QImage();
  decoder->start();
  QImage shown;
  while (std::optional<media::DecodedFrame> frame = decoder->next()) {
    if (frame->time > t) break;
    shown = decoder->toImage(*frame->frame);
  }
  return shown;
}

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

TEST(FixtureRecordingTest, FolderReadsBackThroughTheModel) {
  brimlet::testing::TempDir dir;
  FixtureRecording recording;
  recording.screen = FixtureVideo{640, 360, 30, 45};
  recording.webcam = FixtureVideo{320, 240, 30, 30};
  recording.webcamOffset = 0.5;
  recording.pointPixelScale = 2;
  recording.clickTimes = {0.25, 1.0};
  const RecordingBundle bundle = writeFixtureRecording(dir / "Take.brimlet", recording);

  const auto meta =
      decodeRecordingJson<RecordingMeta>(brimlet::testing::readFile(bundle.metaFile()));
  EXPECT_EQ(meta.videoWidth, 640);
  EXPECT_EQ(meta.videoHeight, 360);
  EXPECT_EQ(meta.frameRate, 30);
  EXPECT_EQ(meta.captureRect, (Rect{0, 0, 320, 180}));
  EXPECT_DOUBLE_EQ(meta.duration, 1.5);
  ASSERT_TRUE(meta.webcam);
  EXPECT_DOUBLE_EQ(meta.webcam->offset, 0.5);
  EXPECT_EQ(meta.audio, std::nullopt);

  const auto log = decodeRecordingJson<EventLog>(brimlet::testing::readFile(bundle.eventsFile()));
  int downs = 0;
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const InputEvent& event = log.events[i];
    if (i > 0) {
      EXPECT_LE(log.events[i - 1].t, event.t);
    }
    ASSERT_TRUE(event.x && event.y);
    EXPECT_GE(*event.x, 0);
    EXPECT_LE(*event.x, 320);
    EXPECT_GE(*event.y, 0);
    EXPECT_LE(*event.y, 180);
    if (event.kind == InputEvent::Kind::mouseDown) ++downs;
  }
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(brimlet::testing::readFile(bundle.cursorsFile()), "[]");

  EXPECT_EQ(readFrameNumber(pictureAt(bundle.screenVideoFile(), 1.0)), 30);
  // The webcam file starts at the offset on the take's timeline.
  EXPECT_EQ(readFrameNumber(pictureAt(bundle.webcamVideoFile(), 1.0 - meta.webcam->offset)), 15);
}

}  // namespace
}  // namespace brimlet::fixtures
