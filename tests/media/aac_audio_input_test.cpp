#include "media/aac_audio_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "media/asset_writer.h"
#include "media/audio_file_reader.h"
#include "media/composition.h"
#include "media_tools.h"
#include "sound_tools.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet::media {
namespace {

using brimlet::testing::probe;
using brimlet::testing::TempDir;

double number(const nlohmann::json& value) { return std::stod(value.get<std::string>()); }

// Writes `frames` video frames at 30 fps and `soundFrames` of a 1 kHz tone,
// alternating the two as an export does.
void writeMovie(const std::filesystem::path& file, int frames, std::int64_t soundFrames) {
  auto writer = makeAssetWriter(file, AssetFileType::mpeg4);
  VideoInputSettings video;
  video.width = 64;
  video.height = 36;
  video.averageBitRate = 500'000;
  video.expectedSourceFrameRate = 30;
  AssetWriterVideoInput& videoInput = writer->addVideoInput(video);
  AssetWriterAudioInput& audioInput = writer->addAudioInput({.bitRate = 128'000});
  ASSERT_TRUE(writer->startWriting()) << writer->errorDescription().value_or("");
  writer->startSession({0, 30});
  std::int64_t written = 0;
  for (int i = 0; i < frames; ++i) {
    const std::int64_t until = std::min(soundFrames, (i + 1) * audioTicksPerSecond / 30);
    AudioSampleBuffer buffer{written, {}};
    for (; written < until; ++written) {
      const auto value =
          static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * written / 48000.0));
      buffer.samples.push_back(value);
      buffer.samples.push_back(value);
    }
    if (!buffer.samples.empty()) {
      ASSERT_TRUE(audioInput.append(buffer));
    }
    ASSERT_TRUE(videoInput.append(fixtures::makeFixtureFrame(64, 36, i), {i, 30}));
  }
  ASSERT_TRUE(writer->finishWriting()) << writer->errorDescription().value_or("");
}

TEST(AacAudioInputTest, WritesAacLcThatStartsAtZeroAndLastsAsLongAsTheVideo) {
  TempDir dir;
  const auto file = dir / "movie.mp4";
  writeMovie(file, 45, 72000);  // 1.5 s of each
  const nlohmann::json report = probe(file);
  const nlohmann::json* audio = nullptr;
  const nlohmann::json* videoStream = nullptr;
  for (const auto& stream : report["streams"]) {
    (stream["codec_type"] == "audio" ? audio : videoStream) = &stream;
  }
  ASSERT_TRUE(audio && videoStream);
  EXPECT_EQ((*audio)["codec_name"], "aac");
  EXPECT_EQ((*audio)["profile"], "LC");
  EXPECT_EQ((*audio)["sample_rate"], "48000");
  EXPECT_EQ((*audio)["channels"], 2);
  EXPECT_EQ(number((*audio)["start_time"]), 0.0);
  EXPECT_NEAR(number((*audio)["duration"]), number((*videoStream)["duration"]), 1024 / 48000.0);

  // Decoded, the priming is gone: the tone is there from the first frames.
  const auto reader = AudioFileReader::open(file);
  ASSERT_TRUE(reader);
  std::vector<float> sound;
  reader->read(72000, sound);
  EXPECT_NEAR(testing::rmsLevel(sound, 4800, 48000), 0.5 / std::sqrt(2.0), 0.03);
  EXPECT_NEAR(testing::dominantFrequency(sound, 4800, 48000), 1000, 2);
  EXPECT_GT(testing::rmsLevel(sound, 0, 480), 0.2);
}

TEST(AacAudioInputTest, SoundThatEndsEarlyLetsTheVideoGoOn) {
  TempDir dir;
  const auto file = dir / "movie.mp4";
  writeMovie(file, 60, 24000);
  const nlohmann::json report = probe(file);
  ASSERT_EQ(report["streams"].size(), 2u);
  EXPECT_NEAR(number(report["format"]["duration"]), 2.0, 0.05);
}

}  // namespace
}  // namespace brimlet::media
