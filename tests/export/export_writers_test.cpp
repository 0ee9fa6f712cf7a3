#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <stdexcept>

#include "export/export_audio.h"
#include "export/export_error.h"
#include "export/export_frame_source.h"
#include "export/exporter.h"
#include "export/video_frames.h"
#include "media_tools.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

using testing::probe;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;
using Bytes = std::vector<std::uint8_t>;

// Frames made of the fixture pictures, numbered by `numberOf`, failing to
// compose at `failAt`.
class FakeFrames : public ExportFrameSource {
 public:
  FakeFrames(OutputFormat format, std::int64_t count) : count_(count) {
    settings_ = RenderSettings::forFormat(format, true);
  }

  std::int64_t count() const override { return count_; }
  const RenderSettings& settings() const override { return settings_; }
  ExportPictures pictures(std::int64_t index) override {
    if (index <= lastRead_) ADD_FAILURE() << "read " << index << " after " << lastRead_;
    lastRead_ = index;
    return {index, static_cast<double>(index) / static_cast<double>(settings_.frameRate), {}, {}};
  }
  engine::Image compose(const ExportPictures& pictures) const override {
    if (pictures.index == failAt) throw std::runtime_error("no picture");
    const int grow = pictures.index == wrongSizeAt ? 2 : 0;
    return engine::Image::fromQImage(fixtures::makeFixtureFrame(
        static_cast<int>(settings_.outputWidth) + grow, static_cast<int>(settings_.outputHeight),
        numberOf(pictures.index)));
  }

  std::function<int(std::int64_t)> numberOf = [](std::int64_t i) { return static_cast<int>(i); };
  std::int64_t failAt = -1;
  std::int64_t wrongSizeAt = -1;

 private:
  RenderSettings settings_;
  std::int64_t count_;
  std::int64_t lastRead_ = -1;
};

std::vector<double> progressOf(const std::function<void(Exporter::Progress)>& run) {
  std::vector<double> reports;
  run([&](double fraction) { reports.push_back(fraction); });
  return reports;
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ExportWriters, Mp4IsHighProfileBt709AtTheFormatsSizeAndRate) {
  struct Case {
    OutputFormat format;
    const char* rate;
  };
  for (const Case& c :
       {Case{OutputFormat::tall, "60/1"}, Case{OutputFormat::appStoreIPhoneLandscape, "30/1"}}) {
    TempDir dir;
    FakeFrames frames(c.format, 31);
    const auto file = dir / "take.mp4";
    const std::vector<double> reports =
        progressOf([&](auto progress) { Exporter::writeMP4(frames, nullptr, file, progress); });
    EXPECT_EQ(reports, (std::vector<double>{0, 15.0 / 31, 30.0 / 31, 1}));
    const auto report = probe(file, {"-count_frames"});
    ASSERT_EQ(report["streams"].size(), 1u);
    const auto& stream = report["streams"][0];
    EXPECT_EQ(stream["codec_name"], "h264");
    EXPECT_EQ(stream["profile"], "High");
    EXPECT_EQ(stream["width"], frames.settings().outputWidth);
    EXPECT_EQ(stream["height"], frames.settings().outputHeight);
    EXPECT_EQ(stream["r_frame_rate"], c.rate);
    EXPECT_EQ(stream["nb_read_frames"], "31");
    EXPECT_EQ(stream["color_primaries"], "bt709");
    EXPECT_EQ(stream["color_transfer"], "bt709");
    EXPECT_EQ(stream["color_space"], "bt709");
    if (c.format == OutputFormat::appStoreIPhoneLandscape) {
      EXPECT_EQ(stream["level"], 40);
    }
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"take.mp4"});
  }
}

TEST(ExportWriters, Mp4FramesReadBackInOrder) {
  TempDir dir;
  FakeFrames frames(OutputFormat::square, 40);
  frames.numberOf = [](std::int64_t i) { return static_cast<int>(1000 + i); };
  Exporter::writeMP4(frames, nullptr, dir / "take.mp4", [](double) {});
  auto video = VideoFrames::open(dir / "take.mp4", true, 0);
  ASSERT_TRUE(video);
  for (int i = 0; i < 40; ++i) {
    const std::optional<QImage> picture = video->frame(i / 60.0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(fixtures::readFrameNumber(*picture), 1000 + i);
  }
}

TEST(ExportWriters, Mp4WithSoundHasAnAacTrackAsLongAsTheVideo) {
  TempDir dir;
  FakeFrames frames(OutputFormat::appStoreIPadPortrait, 30);
  auto silence = ExportAudio::silence(48'000);
  Exporter::writeMP4(frames, silence.get(), dir / "take.mp4", [](double) {});
  const auto report = probe(dir / "take.mp4");
  ASSERT_EQ(report["streams"].size(), 2u);
  EXPECT_EQ(report["streams"][1]["codec_name"], "aac");
  EXPECT_NEAR(std::stod(report["streams"][1]["duration"].get<std::string>()), 1.0, 0.03);
}

TEST(ExportWriters, FailedMp4KeepsTheOldFileAndLeavesNothingElse) {
  TempDir dir;
  const auto file = dir / "take.mp4";
  writeFile(file, "an earlier export");
  FakeFrames frames(OutputFormat::wide, 60);
  frames.failAt = 10;
  std::vector<double> reports;
  EXPECT_THROW(Exporter::writeMP4(frames, nullptr, file, [&](double f) { reports.push_back(f); }),
               std::runtime_error);
  EXPECT_EQ(reports, std::vector<double>{0});
  EXPECT_EQ(readFile(file), "an earlier export");
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"take.mp4"});
}

TEST(ExportWriters, StartFailuresNameWhatCouldNotStart) {
  TempDir dir;
  FakeFrames frames(OutputFormat::gif, 3);
  try {
    Exporter::writeGIF(frames, dir / "missing" / "take.gif", [](double) {});
    FAIL();
  } catch (const ExportError& error) {
    EXPECT_STREQ(error.what(),
                 "Export could not start: the file cannot be written: No such file or directory");
  }
  try {
    Exporter::writeMP4(frames, nullptr, dir / "missing" / "take.mp4", [](double) {});
    FAIL();
  } catch (const ExportError& error) {
    EXPECT_EQ(error.kind(), ExportError::Kind::cannotStart);
    EXPECT_STREQ(error.what(), "Export could not start: No such file or directory");
  }
}

int u16(const Bytes& bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

TEST(ExportWriters, GifLoopsAtTheFormatsSizeWithPatchesForUnchangedFrames) {
  TempDir dir;
  FakeFrames frames(OutputFormat::gif, 12);
  // Frames 4 to 7 repeat frame 3.
  frames.numberOf = [](std::int64_t i) { return static_cast<int>(i >= 3 && i < 8 ? 3 : i); };
  const auto file = dir / "take.gif";
  const std::vector<double> reports =
      progressOf([&](auto progress) { Exporter::writeGIF(frames, file, progress); });
  EXPECT_EQ(reports, (std::vector<double>{0, 5.0 / 12, 10.0 / 12, 1}));

  const std::string text = readFile(file);
  const Bytes bytes(text.begin(), text.end());
  ASSERT_GT(bytes.size(), 32u);
  EXPECT_EQ(std::string(text, 0, 6), "GIF89a");
  EXPECT_EQ(u16(bytes, 6), 800);
  EXPECT_EQ(u16(bytes, 8), 450);
  EXPECT_EQ(std::string(text, 16, 11), "NETSCAPE2.0");
  EXPECT_EQ(bytes.back(), 0x3B);
  // Walk the frames: each a graphic control block and an image.
  std::vector<std::pair<int, int>> sizes;
  std::vector<int> delays;
  std::size_t at = 32;
  while (at < bytes.size() && bytes[at] == 0x21) {
    delays.push_back(u16(bytes, at + 4));
    sizes.emplace_back(u16(bytes, at + 13), u16(bytes, at + 15));
    const int packed = bytes[at + 17];
    at += 18 + (3u << ((packed & 7) + 1)) + 1;
    while (bytes[at] != 0) at += bytes[at] + 1;
    ++at;
  }
  ASSERT_EQ(sizes.size(), 12u);
  EXPECT_EQ(delays, std::vector<int>(12, 5));
  EXPECT_EQ(sizes[0], std::make_pair(800, 450));
  for (int i = 4; i < 8; ++i) EXPECT_EQ(sizes[i], std::make_pair(1, 1)) << i;
  EXPECT_NE(sizes[8], std::make_pair(1, 1));
}

// A disk that fills up during a GIF export must say so, as the MP4 path
// does; a file size limit fails the writes the same way.
TEST(ExportWriters, AGifThatCannotBeWrittenSaysWhy) {
  TempDir dir;
  FakeFrames frames(OutputFormat::gif, 4);
  struct Limit {
    rlimit old{};
    Limit() {
      std::signal(SIGXFSZ, SIG_IGN);
      ::getrlimit(RLIMIT_FSIZE, &old);
      rlimit small = old;
      small.rlim_cur = 4096;
      ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~Limit() {
      ::setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, SIG_DFL);
    }
  };
  try {
    const Limit limit;
    Exporter::writeGIF(frames, dir / "take.gif", [](double) {});
    FAIL();
  } catch (const ExportError& error) {
    EXPECT_STREQ(error.what(), "Export failed: the GIF could not be written: File too large");
  }
  EXPECT_TRUE(filesIn(dir.path()).empty());
}

TEST(ExportWriters, AFrameOfTheWrongSizeFailsEitherFileAndLeavesNone) {
  TempDir dir;
  FakeFrames gifFrames(OutputFormat::gif, 8);
  gifFrames.wrongSizeAt = 3;
  try {
    Exporter::writeGIF(gifFrames, dir / "take.gif", [](double) {});
    FAIL();
  } catch (const ExportError& error) {
    EXPECT_STREQ(error.what(),
                 "Export failed: the GIF could not be written: frame is 802x450, not 800x450");
  }
  FakeFrames mp4Frames(OutputFormat::wide, 8);
  mp4Frames.wrongSizeAt = 3;
  try {
    Exporter::writeMP4(mp4Frames, nullptr, dir / "take.mp4", [](double) {});
    FAIL();
  } catch (const ExportError& error) {
    EXPECT_STREQ(error.what(), "Export failed: frame is 1922x1080, not 1920x1080");
  }
  EXPECT_TRUE(filesIn(dir.path()).empty());
}

TEST(ExportWriters, FailedGifLeavesNoFileAndReportsNoFurther) {
  TempDir dir;
  const auto file = dir / "take.gif";
  writeFile(file, "an earlier export");
  FakeFrames frames(OutputFormat::gif, 60);
  frames.failAt = 30;
  std::vector<double> reports;
  try {
    Exporter::writeGIF(frames, file, [&](double f) { reports.push_back(f); });
    FAIL();
  } catch (const ExportError& error) {
    EXPECT_STREQ(error.what(), "Export failed: could not render a frame");
  }
  EXPECT_EQ(reports,
            (std::vector<double>{0, 5 / 60.0, 10 / 60.0, 15 / 60.0, 20 / 60.0, 25 / 60.0}));
  EXPECT_EQ(readFile(file), "an earlier export");
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"take.gif"});
}

}  // namespace
}  // namespace brimlet
