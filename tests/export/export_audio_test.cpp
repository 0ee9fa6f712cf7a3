#include "export/export_audio.h"

#include <gtest/gtest.h>

#include <cmath>

#include "export/click_sound.h"
#include "export/export_error.h"
#include "media/asset_writer.h"
#include "media/audio_file_reader.h"
#include "media/media_error.h"
#include "media_tools.h"
#include "platform/atomic_file.h"
#include "render/render_plan.h"
#include "sound_tools.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet {
namespace {

using brimlet::testing::TempDir;
using testing::decibels;
using testing::dominantFrequency;
using testing::rmsLevel;

constexpr std::int64_t rate = 48000;
constexpr double toneLevel = 0.5 / 1.4142135623730951;  // RMS of the 0.5 sine

std::int64_t at(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * rate)); }

SpeedSpan speed(double start, double end, double value, std::optional<bool> mutes) {
  return SpeedSpan{QUuid::createUuid(), start, end, value, mutes};
}

std::vector<float> readAll(media::CompositionReader& reader) {
  std::vector<float> sound;
  std::int64_t expected = 0;
  while (auto buffer = reader.copyNextSampleBuffer()) {
    EXPECT_EQ(buffer->presentationTime, expected);
    expected += buffer->frameCount();
    sound.insert(sound.end(), buffer->samples.begin(), buffer->samples.end());
  }
  EXPECT_EQ(reader.status(), media::CompositionReader::Status::completed)
      << reader.error().value_or("");
  return sound;
}

// A 20 s take whose system sound, a 1 kHz tone, starts 1 s in.
class ExportAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(bundle_.folder);
    source_.meta.duration = 20;
    source_.trimRange = {0, 20};
  }
  void addSystemTone() {
    testing::writeToneCaf(bundle_.audioFile(AudioTrack::Kind::system),
                          {.frequency = 1000, .amplitude = 0.5, .seconds = 20});
    source_.meta.audio = std::vector<AudioTrack>{{AudioTrack::Kind::system, 1}};
  }
  std::unique_ptr<ExportAudio> make() {
    return ExportAudio::make(source_, bundle_, [this] { return clicks_.file(); });
  }

  TempDir dir_;
  RecordingBundle bundle_{dir_ / "take.brimlet"};
  ClickSoundCache clicks_{[this] { return dir_.path(); }};
  ExportAudioSource source_;
};

TEST_F(ExportAudioTest, MixesOnTheOutputTimelineWithCutsMutesAndKeptSpeedUps) {
  addSystemTone();
  source_.edit.speedSpans = std::vector<SpeedSpan>{
      speed(4, 6, 0, std::nullopt),   // cut: output 4 is source 6
      speed(8, 10, 2, std::nullopt),  // muted: output 6..7
      speed(12, 16, 2, false),        // kept at 2x: output 9..11
  };
  source_.edit.audioSpans = std::map<std::string, std::vector<AudioSpan>>{
      {"system", {AudioSpan{QUuid::createUuid(), 0, 20, std::nullopt}}}};
  source_.edit.systemVolume = 0.5;
  const auto audio = make();
  ASSERT_TRUE(audio && audio->reader());
  const std::vector<float> sound = readAll(*audio->reader());
  ASSERT_EQ(static_cast<std::int64_t>(sound.size() / 2), at(15));

  EXPECT_LT(rmsLevel(sound, 0, at(0.9)), 1e-4);  // before the file starts
  const double kept = toneLevel * 0.5;
  for (const auto& [from, to] :
       std::vector<std::pair<double, double>>{{1.2, 3.9}, {4.1, 5.9}, {7.1, 8.9}, {11.1, 14.9}}) {
    EXPECT_NEAR(decibels(rmsLevel(sound, at(from), at(to - from)), kept), 0, 1) << from;
    EXPECT_NEAR(dominantFrequency(sound, at(from), at(to - from)), 1000, 3) << from;
  }
  EXPECT_LT(rmsLevel(sound, at(6.05), at(0.9)), 1e-4);  // the muted block
  // Sped up with its sound: still 1 kHz, at its level.
  EXPECT_NEAR(dominantFrequency(sound, at(9.2), at(1.6)), 1000, 15);
  EXPECT_NEAR(decibels(rmsLevel(sound, at(9.2), at(1.6)), kept), 0, 1);
}

TEST_F(ExportAudioTest, TrimmedRangeStartsAtTheOutputTimeOfItsStart) {
  addSystemTone();
  source_.trimRange = {3, 10};
  source_.edit.speedSpans =
      std::vector<SpeedSpan>{speed(1, 2, 0, std::nullopt), speed(5, 6, 4, std::nullopt)};
  const auto audio = make();
  ASSERT_TRUE(audio && audio->reader());
  const std::vector<float> sound = readAll(*audio->reader());
  // 3..5 plays 2 s, 5..6 a quarter, 6..10 four: 6.25 s.
  ASSERT_EQ(static_cast<std::int64_t>(sound.size() / 2), at(6.25));
  EXPECT_NEAR(decibels(rmsLevel(sound, 0, at(1.9)), toneLevel), 0, 1);
  EXPECT_LT(rmsLevel(sound, at(2.05), at(0.15)), 1e-4);
  EXPECT_NEAR(decibels(rmsLevel(sound, at(2.5), at(3.5)), toneLevel), 0, 1);
}

TEST_F(ExportAudioTest, AudioBlocksSetTheLevelAndCrossOverWhereTheyTouch) {
  addSystemTone();
  source_.edit.audioSpans = std::map<std::string, std::vector<AudioSpan>>{
      {"system",
       {AudioSpan{QUuid::createUuid(), 0, 5, std::nullopt},
        AudioSpan{QUuid::createUuid(), 5, 8, 0.25},
        AudioSpan{QUuid::createUuid(), 12, 20, std::nullopt}}}};
  source_.edit.microphoneVolume = 0;  // another track's volume changes nothing here
  const auto audio = make();
  ASSERT_TRUE(audio && audio->reader());
  const std::vector<float> sound = readAll(*audio->reader());
  EXPECT_NEAR(decibels(rmsLevel(sound, at(3), at(1.9)), toneLevel), 0, 1);
  EXPECT_NEAR(decibels(rmsLevel(sound, at(5.1), at(2.8)), toneLevel * 0.25), 0, 1);
  // The cross-over is gradual: half way between the two levels at the joint.
  const double joint = rmsLevel(sound, at(4.99), at(0.02));
  EXPECT_GT(joint, toneLevel * 0.3);
  EXPECT_LT(joint, toneLevel * 0.95);
  EXPECT_LT(rmsLevel(sound, at(8.1), at(3.8)), 1e-4);  // outside every block
  EXPECT_NEAR(decibels(rmsLevel(sound, at(12.1), at(5)), toneLevel), 0, 1);
}

TEST_F(ExportAudioTest, ClicksPlayAtTheirVolumeAtEveryClick) {
  CursorStyle cursor;
  cursor.clickSound = true;
  cursor.clickVolume = 0.5;
  source_.edit.cursor = cursor;
  source_.clickTimes = {2, 1};
  source_.trimRange = {0.5, 20};
  const auto audio = make();
  ASSERT_TRUE(audio && audio->reader());
  const std::vector<float> sound = readAll(*audio->reader());
  // The click track ends with the last click.
  ASSERT_EQ(static_cast<std::int64_t>(sound.size() / 2), at(1.5) + 1920);

  const auto click = media::AudioFileReader::open(clicks_.file());
  std::vector<float> samples;
  click->read(1920, samples);
  for (const double time : {0.5, 1.5}) {
    for (std::int64_t i = 0; i < 1920; i += 7) {
      EXPECT_NEAR(sound[static_cast<std::size_t>(at(time) + i) * 2],
                  samples[static_cast<std::size_t>(i) * 2] * 0.5f, 1e-6);
    }
  }
  EXPECT_LT(rmsLevel(sound, at(0.6), at(0.8)), 1e-6);
}

TEST_F(ExportAudioTest, SilentTakeHasNoAudioUnlessTheFormatDemandsIt) {
  // Clicks with the click sound off, and clicks outside the range, are none.
  source_.clickTimes = {1, 2};
  EXPECT_EQ(make(), nullptr);
  CursorStyle cursor;
  cursor.clickSound = true;
  source_.edit.cursor = cursor;
  source_.trimRange = {3, 14.5};
  EXPECT_EQ(make(), nullptr);

  source_.alwaysHasAudioTrack = true;
  source_.edit.speedSpans = std::vector<SpeedSpan>{speed(12, 13, 0, std::nullopt)};
  const auto audio = make();
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->reader(), nullptr);
  ASSERT_EQ(audio->silenceLeft(), 504000);  // 10.5 s of output
  int buffers = 0;
  std::int64_t last = 0;
  while (auto buffer = audio->makeSilence()) {
    EXPECT_EQ(buffer->presentationTime, buffers * 4096);
    last = buffer->frameCount();
    ++buffers;
  }
  EXPECT_EQ(buffers, 124);
  EXPECT_EQ(last, 192);
  EXPECT_FALSE(audio->makeSilence());
}

TEST(ExportAudioSilenceTest, HandsOutFullBuffersThenTheRest) {
  const auto audio = ExportAudio::silence(4097);
  EXPECT_EQ(audio->makeSilence()->frameCount(), 4096);
  const auto rest = audio->makeSilence();
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->frameCount(), 1);
  EXPECT_EQ(rest->presentationTime, 4096);
  EXPECT_EQ(rest->samples, std::vector<float>(2, 0.0f));
  EXPECT_FALSE(audio->makeSilence());
}

TEST_F(ExportAudioTest, MissingSoundFileFails) {
  source_.meta.audio = std::vector<AudioTrack>{{AudioTrack::Kind::microphone, 0}};
  EXPECT_THROW(make(), MediaError);
}

// Writes `seconds` of 30 fps video with the export's sound pumped between
// frames, as the MP4 path of an export does.
void writeMovie(const std::filesystem::path& file, double seconds, ExportAudio* audio) {
  auto writer = media::makeAssetWriter(file, media::AssetFileType::mpeg4);
  media::VideoInputSettings video;
  video.width = 64;
  video.height = 36;
  video.averageBitRate = 300'000;
  video.expectedSourceFrameRate = 30;
  media::AssetWriterVideoInput& videoInput = writer->addVideoInput(video);
  media::AssetWriterAudioInput* slot = nullptr;
  if (audio) slot = &writer->addAudioInput({.bitRate = 128'000});
  ASSERT_TRUE(writer->startWriting());
  writer->startSession({0, 30});
  const int frames = static_cast<int>(seconds * 30);
  for (int i = 0; i < frames; ++i) {
    pumpAudio(audio, slot, *writer);
    ASSERT_TRUE(videoInput.append(fixtures::makeFixtureFrame(64, 36, i), {i, 30}));
  }
  videoInput.markAsFinished();
  while (slot && writer->status() == media::AssetWriter::Status::writing) {
    pumpAudio(audio, slot, *writer);
  }
  ASSERT_TRUE(writer->finishWriting()) << writer->errorDescription().value_or("");
}

double number(const nlohmann::json& value) { return std::stod(value.get<std::string>()); }

TEST_F(ExportAudioTest, MovieSoundStartsAtZeroAndLastsAsLongAsTheVideo) {
  addSystemTone();
  source_.trimRange = {0.5, 6.5};
  source_.edit.speedSpans = std::vector<SpeedSpan>{speed(2, 4, 2, false)};
  const auto audio = make();
  ASSERT_TRUE(audio);
  const auto file = dir_ / "export.mp4";
  writeMovie(file, 5, audio.get());
  const nlohmann::json report = testing::probe(file);
  ASSERT_EQ(report["streams"].size(), 2u);
  const nlohmann::json& videoStream = report["streams"][0];
  const nlohmann::json& audioStream = report["streams"][1];
  EXPECT_EQ(audioStream["codec_name"], "aac");
  EXPECT_EQ(number(audioStream["start_time"]), 0.0);
  EXPECT_NEAR(number(audioStream["duration"]), number(videoStream["duration"]), 1024.0 / rate);

  const auto decoded = media::AudioFileReader::open(file);
  std::vector<float> sound;
  decoded->read(at(5), sound);
  EXPECT_LT(rmsLevel(sound, 0, at(0.45)), 0.01);  // before the tone's offset
  EXPECT_NEAR(decibels(rmsLevel(sound, at(0.7), at(0.7)), toneLevel), 0, 1);
  EXPECT_NEAR(dominantFrequency(sound, at(1.6), at(0.8)), 1000, 15);  // the kept 2x block
}

TEST_F(ExportAudioTest, AppStoreMovieOfASilentTakeHasASilentTrack) {
  source_.alwaysHasAudioTrack = true;
  source_.trimRange = {0, 2};
  const auto audio = make();
  ASSERT_TRUE(audio);
  const auto file = dir_ / "export.mp4";
  writeMovie(file, 2, audio.get());
  const nlohmann::json report = testing::probe(file);
  ASSERT_EQ(report["streams"].size(), 2u);
  EXPECT_EQ(report["streams"][1]["codec_name"], "aac");
  EXPECT_NEAR(number(report["streams"][1]["duration"]), 2.0, 1024.0 / rate);
  const auto decoded = media::AudioFileReader::open(file);
  std::vector<float> sound;
  decoded->read(at(2), sound);
  EXPECT_LT(rmsLevel(sound, 0, static_cast<std::int64_t>(sound.size() / 2)), 1e-5);
}

TEST(ExportAudioPlanTest, TakesTheRecordingEditClicksAndRangeOfThePlan) {
  TempDir dir;
  fixtures::FixtureRecording recording;
  recording.screen = {320, 180, 30, 150};  // 5 s
  recording.clickTimes = {1.0, 4.5};
  const RecordingBundle bundle = fixtures::writeFixtureRecording(dir / "take.brimlet", recording);
  testing::writeToneCaf(bundle.audioFile(AudioTrack::Kind::system), {.seconds = 10});
  auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(bundle.metaFile()));
  meta.audio = std::vector<AudioTrack>{{AudioTrack::Kind::system, 0.5}};
  platform::writeFileAtomically(bundle.metaFile(), encodeRecordingJson(meta));
  RecordingEdit edit;
  edit.trimEnd = 4;  // the second click lies outside
  edit.speedSpans = std::vector<SpeedSpan>{speed(2, 3, 2, false)};
  CursorStyle cursor;
  cursor.clickSound = true;
  cursor.clickVolume = 1;
  edit.cursor = cursor;
  platform::writeFileAtomically(bundle.editFile(), RecordingEdit::encodeJSON(edit));

  const RenderPlan plan = RenderPlan::make(bundle, false);
  const ExportAudioSource source = ExportAudioSource::fromPlan(plan);
  EXPECT_EQ(source.clickTimes, (std::vector<double>{1.0, 4.5}));
  EXPECT_EQ(source.trimRange, (TrimRange{0, 4}));
  EXPECT_FALSE(source.alwaysHasAudioTrack);

  const auto audio = ExportAudio::make(plan, bundle);
  ASSERT_TRUE(audio && audio->reader());
  const std::vector<float> sound = readAll(*audio->reader());
  ASSERT_EQ(static_cast<std::int64_t>(sound.size() / 2), at(3.5));
  EXPECT_LT(rmsLevel(sound, 0, at(0.45)), 1e-4);
  EXPECT_GT(rmsLevel(sound, at(1.0), 480), 1.1 * toneLevel);  // the click over the tone
  EXPECT_NEAR(decibels(rmsLevel(sound, at(2.1), at(0.3)), toneLevel), 0, 1);  // 2x, kept
}

}  // namespace
}  // namespace brimlet
