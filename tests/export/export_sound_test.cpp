#include <gtest/gtest.h>

#include <cmath>

#include "export/exporter.h"
#include "media/audio_file_reader.h"
#include "media_tools.h"
#include "model/recording_edit.h"
#include "platform/atomic_file.h"
#include "sound_tools.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

using brimlet::testing::TempDir;
using testing::decibels;
using testing::dominantFrequency;
using testing::rmsLevel;

constexpr double toneLevel = 0.5 / 1.4142135623730951;

std::int64_t at(double seconds) { return std::llround(seconds * 48000); }
double number(const nlohmann::json& value) { return std::stod(value.get<std::string>()); }

SpeedSpan speed(double start, double end, double value, std::optional<bool> mutes) {
  return SpeedSpan{QUuid::createUuid(), start, end, value, mutes};
}

// A generated take of `seconds` without clicks; with a 1 kHz tone in
// system.caf from `toneOffset` on when one is given.
RecordingBundle writeTake(const std::filesystem::path& folder, int seconds,
                          std::optional<double> toneOffset, const RecordingEdit& edit) {
  fixtures::FixtureRecording recording;
  recording.screen = {320, 180, 30, 30 * seconds};
  recording.clickTimes = {};
  const RecordingBundle bundle = fixtures::writeFixtureRecording(folder, recording);
  if (toneOffset) {
    testing::writeToneCaf(bundle.audioFile(AudioTrack::Kind::system),
                          {.frequency = 1000, .amplitude = 0.5, .seconds = seconds + 2.0});
    auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(bundle.metaFile()));
    meta.audio = std::vector<AudioTrack>{{AudioTrack::Kind::system, *toneOffset}};
    platform::writeFileAtomically(bundle.metaFile(), encodeRecordingJson(meta));
  }
  platform::writeFileAtomically(bundle.editFile(), RecordingEdit::encodeJSON(edit));
  return bundle;
}

struct Streams {
  const nlohmann::json* video = nullptr;
  const nlohmann::json* audio = nullptr;
};

// Points into `report`, which must outlive the result.
Streams streamsOf(const nlohmann::json& report) {
  Streams streams;
  for (const auto& stream : report["streams"]) {
    (stream["codec_type"] == "audio" ? streams.audio : streams.video) = &stream;
  }
  return streams;
}

TEST(ExportSoundTest, ToneKeepsItsLevelAndPitchThroughMutesAndSpeedUps) {
  TempDir dir;
  RecordingEdit edit;
  edit.speedSpans = std::vector<SpeedSpan>{speed(2, 3, 2, std::nullopt),  // muted: output 2..2.5
                                           speed(3.5, 5.5, 2, false)};    // kept: output 3..4
  const RecordingBundle bundle = writeTake(dir / "take.brimlet", 6, 0.5, edit);
  const auto file = dir / "export.mp4";
  Exporter::exportFile(bundle, file, [](double) {});

  const nlohmann::json report = testing::probe(file);
  const Streams streams = streamsOf(report);
  ASSERT_TRUE(streams.audio && streams.video);
  EXPECT_EQ((*streams.audio)["codec_name"], "aac");
  EXPECT_EQ((*streams.audio)["sample_rate"], "48000");
  EXPECT_EQ((*streams.audio)["channels"], 2);
  EXPECT_EQ(number((*streams.audio)["start_time"]), 0.0);
  EXPECT_NEAR(number((*streams.video)["duration"]), 4.5, 0.05);
  EXPECT_NEAR(number((*streams.audio)["duration"]), number((*streams.video)["duration"]),
              1024.0 / 48000);

  const auto reader = media::AudioFileReader::open(file);
  ASSERT_TRUE(reader);
  std::vector<float> sound;
  reader->read(at(4.5), sound);
  EXPECT_LT(rmsLevel(sound, 0, at(0.4)), 0.01);  // before the tone's offset
  for (const auto& [from, to] :
       std::vector<std::pair<double, double>>{{0.7, 1.9}, {2.6, 2.95}, {4.05, 4.45}}) {
    EXPECT_NEAR(decibels(rmsLevel(sound, at(from), at(to - from)), toneLevel), 0, 1) << from;
  }
  EXPECT_LT(rmsLevel(sound, at(2.05), at(0.4)), 0.01);                // the muted block
  EXPECT_NEAR(dominantFrequency(sound, at(3.1), at(0.8)), 1000, 15);  // 2x, pitch kept
  EXPECT_NEAR(decibels(rmsLevel(sound, at(3.1), at(0.8)), toneLevel), 0, 1);
}

TEST(ExportSoundTest, AppStoreExportOfASilentTakeHasASilentTrack) {
  TempDir dir;
  RecordingEdit edit;
  edit.format = OutputFormat::appStoreIPhonePortrait;
  const RecordingBundle bundle = writeTake(dir / "take.brimlet", 1, std::nullopt, edit);
  const auto file = dir / "export.mp4";
  Exporter::exportFile(bundle, file, [](double) {});
  const nlohmann::json report = testing::probe(file);
  const Streams streams = streamsOf(report);
  ASSERT_TRUE(streams.audio && streams.video);
  EXPECT_EQ((*streams.audio)["codec_name"], "aac");
  EXPECT_NEAR(number((*streams.audio)["duration"]), number((*streams.video)["duration"]),
              1024.0 / 48000);
  const auto reader = media::AudioFileReader::open(file);
  std::vector<float> sound;
  reader->read(at(1), sound);
  EXPECT_LT(rmsLevel(sound, 0, static_cast<std::int64_t>(sound.size() / 2)), 1e-5);
}

TEST(ExportSoundTest, WideExportOfASilentTakeHasNoAudioTrack) {
  TempDir dir;
  const RecordingBundle bundle = writeTake(dir / "take.brimlet", 1, std::nullopt, {});
  const auto file = dir / "export.mp4";
  Exporter::exportFile(bundle, file, [](double) {});
  const nlohmann::json report = testing::probe(file);
  EXPECT_EQ(streamsOf(report).audio, nullptr);
  EXPECT_NE(streamsOf(report).video, nullptr);
}

}  // namespace
}  // namespace brimlet
