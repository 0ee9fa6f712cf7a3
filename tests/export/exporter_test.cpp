#include "export/exporter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>

#include "export/export_error.h"
#include "export/video_frames.h"
#include "media_tools.h"
#include "model/time_map.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

using testing::probe;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

SpeedSpan speed(double start, double end, double rate) {
  SpeedSpan span;
  span.id = QUuid::createUuid();
  span.start = start;
  span.end = end;
  span.speed = rate;
  return span;
}

// An edit whose output frame is the screen picture alone, scaled to the
// canvas, so that the frame numbers of the fixture read back: no padding,
// no zooms, no cursor.
RecordingEdit plainEdit(OutputFormat format) {
  RecordingEdit edit;
  edit.format = format;
  FrameStyle frame;
  frame.fill = FrameStyle::Fill::none();
  edit.frame = frame;
  CursorStyle cursor;
  cursor.hidden = true;
  edit.cursor = cursor;
  edit.zooms = std::vector<ZoomSegment>{};
  return edit;
}

// The number of the fixture frame on screen at source time t (60 fps).
int fixtureFrameAt(double t) {
  int k = static_cast<int>(std::floor(t * 60));
  while ((k + 1) / 60.0 <= t) ++k;
  while (k > 0 && k / 60.0 > t) --k;
  return k;
}

class ExporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::FixtureRecording recording;
    recording.screen = fixtures::FixtureVideo{640, 360, 60, 180};
    bundle_ = fixtures::writeFixtureRecording(dir_ / "take.brimlet", recording);
  }

  void writeEdit(const RecordingEdit& edit) {
    writeFile(bundle_.editFile(), RecordingEdit::encodeJSON(edit));
  }

  std::vector<std::string> filesInOutputFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  RecordingBundle bundle_;
};

TEST_F(ExporterTest, FramesFollowTheTimeMapThroughACutAndA4xBlock) {
  RecordingEdit edit = plainEdit(OutputFormat::wide);
  edit.speedSpans = std::vector<SpeedSpan>{speed(0.5, 1.0, 0), speed(1.5, 2.5, 4)};
  writeEdit(edit);
  const auto file = dir_ / "take.mp4";
  Exporter::exportFile(bundle_, file, [](double) {});

  // 3 s less the 0.5 s cut and 0.75 s of the sped-up second.
  const std::int64_t count = 105;
  const auto stream = probe(file, {"-count_frames"})["streams"][0];
  EXPECT_EQ(stream["nb_read_frames"], std::to_string(count));
  EXPECT_EQ(stream["r_frame_rate"], "60/1");

  const TimeMap map(edit.speedSpans, 3);
  auto video = VideoFrames::open(file, true, 0);
  ASSERT_TRUE(video);
  for (std::int64_t i = 0; i < count; ++i) {
    const std::optional<QImage> picture = video->frame(static_cast<double>(i) / 60);
    ASSERT_TRUE(picture);
    const double source = map.sourceTime(static_cast<double>(i) / 60);
    EXPECT_EQ(fixtures::readFrameNumber(*picture), fixtureFrameAt(source)) << "frame " << i;
  }
}

TEST_F(ExporterTest, FormatsGiveTheirSizeRateAndFrameCount) {
  struct Case {
    OutputFormat format;
    int width, height;
    const char* rate;
    int frames;
    std::size_t streams;
  };
  // A kept range of 2 s; the App Store formats always carry a sound track.
  for (const Case& c : {Case{OutputFormat::square, 1080, 1080, "60/1", 120, 1},
                        Case{OutputFormat::appStoreIPadLandscape, 1600, 1200, "30/1", 60, 2}}) {
    RecordingEdit edit = plainEdit(c.format);
    edit.trimStart = 1;
    writeEdit(edit);
    const auto file = dir_ / "take.mp4";
    std::vector<double> reports;
    Exporter::exportFile(bundle_, file, [&](double f) { reports.push_back(f); });
    const auto report = probe(file, {"-count_frames"});
    ASSERT_EQ(report["streams"].size(), c.streams);
    const auto& stream = report["streams"][0];
    EXPECT_EQ(stream["codec_name"], "h264");
    EXPECT_EQ(stream["profile"], "High");
    EXPECT_EQ(stream["width"], c.width);
    EXPECT_EQ(stream["height"], c.height);
    EXPECT_EQ(stream["r_frame_rate"], c.rate);
    EXPECT_EQ(stream["nb_read_frames"], std::to_string(c.frames));
    EXPECT_EQ(stream["color_primaries"], "bt709");
    EXPECT_EQ(stream["color_transfer"], "bt709");
    EXPECT_EQ(stream["color_space"], "bt709");
    if (c.streams == 2) {
      EXPECT_EQ(report["streams"][1]["codec_name"], "aac");
    }
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 1);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  }
}

TEST_F(ExporterTest, TheFileKindFollowsTheEditThatWasHandedOn) {
  RecordingEdit gif = plainEdit(OutputFormat::gif);
  gif.trimEnd = 0.6;
  writeEdit(gif);
  // The folder's edit is a GIF, whatever the name says.
  Exporter::exportFile(bundle_, dir_ / "take.mp4", [](double) {});
  EXPECT_EQ(readFile(dir_ / "take.mp4").substr(0, 6), "GIF89a");

  // A caller that read a 16:9 edit and named its file .mp4 gets an MP4,
  // although edit.json has changed to a GIF since.
  RecordingEdit wide = gif;
  wide.format = OutputFormat::wide;
  Exporter::exportFile(
      bundle_, dir_ / "wide.mp4", [](double) {}, wide);
  EXPECT_EQ(probe(dir_ / "wide.mp4")["streams"][0]["codec_name"], "h264");

  // The handed edit stands in for edit.json, even when the file has since
  // become unreadable.
  testing::writeFile(bundle_.editFile(), "{\"version\": ");
  Exporter::exportFile(
      bundle_, dir_ / "handed.mp4", [](double) {}, wide);
  EXPECT_EQ(probe(dir_ / "handed.mp4")["streams"][0]["codec_name"], "h264");
}

TEST_F(ExporterTest, NoVideoTrackFailsAndLeavesTheOldFile) {
  ASSERT_TRUE(testing::runFfmpeg({"-f", "lavfi", "-i", "anullsrc=r=48000", "-t", "1", "-c:a", "aac",
                                  "-f", "mov", bundle_.screenVideoFile().string()}));
  writeFile(dir_ / "take.mp4", "an earlier export");
  try {
    Exporter::exportFile(bundle_, dir_ / "take.mp4", [](double) {});
    FAIL() << "exported";
  } catch (const ExportError& error) {
    EXPECT_STREQ(error.what(), "The recording has no video track.");
  }
  EXPECT_EQ(readFile(dir_ / "take.mp4"), "an earlier export");
  EXPECT_EQ(filesInOutputFolder(), (std::vector<std::string>{"take.brimlet", "take.mp4"}));
  EXPECT_THROW(Exporter::exportFrames(bundle_, {1}, dir_ / "stills"), ExportError);
}

TEST_F(ExporterTest, AHiddenWebcamNeverOpensWebcamMov) {
  fixtures::FixtureRecording recording;
  recording.screen = fixtures::FixtureVideo{640, 360, 60, 30};
  recording.webcam = fixtures::FixtureVideo{160, 120, 30, 15};
  bundle_ = fixtures::writeFixtureRecording(dir_ / "webcam.brimlet", recording);
  writeFile(bundle_.webcamVideoFile(), "not a movie");
  RecordingEdit edit = plainEdit(OutputFormat::wide);
  WebcamStyle webcam;
  webcam.hidden = true;
  edit.webcam = webcam;
  writeEdit(edit);
  EXPECT_NO_THROW(Exporter::exportFile(bundle_, dir_ / "take.mp4", [](double) {}));
  EXPECT_NO_THROW(Exporter::exportFrames(bundle_, {0.2}, dir_ / "stills"));
}

TEST_F(ExporterTest, StillsAreNamedByTimeInAscendingOrderOncePerName) {
  writeEdit(plainEdit(OutputFormat::wide));
  const auto folder = dir_ / "agent" / "stills";
  struct Case {
    std::vector<double> times;
    std::vector<std::string> names;
    std::vector<int> numbers;
  };
  const std::vector<Case> cases{
      {{3, 1, 3, 2}, {"frame-1.00.png", "frame-2.00.png", "frame-3.00.png"}, {60, 120, 179}},
      // Both print as 1.00: one file, of the later time.
      {{1.004, 1.001}, {"frame-1.00.png"}, {60}},
      {{-1, 0.5, 99}, {"frame-0.00.png", "frame-0.50.png", "frame-3.00.png"}, {0, 30, 179}},
  };
  for (const Case& c : cases) {
    const std::vector<std::filesystem::path> files =
        Exporter::exportFrames(bundle_, c.times, folder);
    ASSERT_EQ(files.size(), c.names.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(files[i], folder / c.names[i]);
      const QImage png(QString::fromStdString(files[i].string()));
      EXPECT_EQ(png.size(), QSize(1920, 1080));
      EXPECT_EQ(fixtures::readFrameNumber(png), c.numbers[i]) << files[i];
    }
  }
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(Exporter::exportFrames(bundle_, {}, folder).empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
}  // namespace brimlet
