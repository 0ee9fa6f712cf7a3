#include "media/composition.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "media/audio_file_reader.h"
#include "media/audio_mix.h"
#include "media/composition_reader.h"
#include "media/media_error.h"
#include "media/time_stretch.h"
#include "sound_tools.h"
#include "support/temp_dir.h"
#include "tools/recording_fixture.h"

namespace brimlet::media {
namespace {

using brimlet::testing::TempDir;

const std::filesystem::path fileA = "a.caf";

CompositionSegment empty(std::int64_t start, std::int64_t duration) {
  return {{start, duration}, std::nullopt, {}};
}
CompositionSegment sound(std::int64_t start, std::int64_t duration, std::int64_t sourceStart,
                         std::int64_t sourceDuration) {
  return {{start, duration}, fileA, {sourceStart, sourceDuration}};
}

struct EditCase {
  const char* name;
  std::function<void(CompositionTrack&)> edit;
  std::vector<CompositionSegment> expected;
};

class CompositionEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(CompositionEditTest, GivesTheSegments) {
  CompositionTrack track(1);
  GetParam().edit(track);
  EXPECT_EQ(track.segments(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CompositionEditTest,
    ::testing::Values(EditCase{"InsertAfterTheEndPadsWithSilence",
                               [](CompositionTrack& track) {
                                 track.insertTimeRange(fileA, {100, 50}, 20);
                               },
                               {empty(0, 20), sound(20, 50, 100, 50)}},
                      EditCase{"InsertInsideSplitsAndMovesLater",
                               [](CompositionTrack& track) {
                                 track.insertTimeRange(fileA, {0, 100}, 0);
                                 track.insertEmptyTimeRange({40, 10});
                               },
                               {sound(0, 40, 0, 40), empty(40, 10), sound(50, 60, 40, 60)}},
                      EditCase{"RemoveJoinsTheRest",
                               [](CompositionTrack& track) {
                                 track.insertTimeRange(fileA, {0, 100}, 0);
                                 track.removeTimeRange({20, 30});
                               },
                               {sound(0, 20, 0, 20), sound(20, 50, 50, 50)}},
                      EditCase{"RemovePastTheEndCutsOnlyWhatIsThere",
                               [](CompositionTrack& track) {
                                 track.insertTimeRange(fileA, {0, 100}, 0);
                                 track.removeTimeRange({80, 1000});
                               },
                               {sound(0, 80, 0, 80)}},
                      EditCase{"ScaleHalvesTheRangeAndMovesLater",
                               [](CompositionTrack& track) {
                                 track.insertTimeRange(fileA, {0, 100}, 0);
                                 track.scaleTimeRange({20, 40}, 20);
                               },
                               {sound(0, 20, 0, 20), sound(20, 20, 20, 40), sound(40, 40, 60, 40)}},
                      EditCase{"ScaleOverTheTrackEndScalesWhatIsThere",
                               [](CompositionTrack& track) {
                                 track.insertTimeRange(fileA, {0, 30}, 10);
                                 track.scaleTimeRange({20, 40}, 10);
                               },
                               {empty(0, 10), sound(10, 10, 0, 10), sound(20, 5, 10, 20)}},
                      EditCase{"SplittingAScaledSegmentSplitsItsSource",
                               [](CompositionTrack& track) {
                                 track.insertTimeRange(fileA, {0, 100}, 0);
                                 track.scaleTimeRange({0, 100}, 50);
                                 track.removeTimeRange({10, 10});
                               },
                               {sound(0, 10, 0, 20), sound(10, 30, 40, 60)}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(AudioMixInputParametersTest, HoldsSetsAndRampsAndLetsTheLaterChangeWin) {
  AudioMixInputParameters parameters(3);
  EXPECT_EQ(parameters.volumeAt(5), 1.0f);  // nothing set: full volume
  parameters.setVolume(0.5f, 0);
  parameters.setVolumeRamp(0.5f, 0.0f, {100, 100});
  parameters.setVolume(0.25f, 300);
  parameters.setVolume(0.75f, 300);
  parameters.setVolumeRamp(1.0f, 0.5f, {-50, 50});  // set out of order
  struct Case {
    std::int64_t time;
    float volume;
  };
  for (const Case& c : std::vector<Case>{{-25, 0.75f},
                                         {0, 0.5f},
                                         {99, 0.5f},
                                         {150, 0.25f},
                                         {200, 0.0f},
                                         {299, 0.0f},
                                         {300, 0.75f},
                                         {9999, 0.75f}}) {
    EXPECT_FLOAT_EQ(parameters.volumeAt(c.time), c.volume) << c.time;
  }
}

TEST(AudioMixInputParametersTest, MaximumVolumeFindsTheLoudestPointOfARange) {
  AudioMixInputParameters parameters(1);
  parameters.setVolume(0, 0);
  parameters.setVolumeRamp(0, 0.5f, {100, 100});
  parameters.setVolumeRamp(0.5f, 0, {200, 100});
  EXPECT_EQ(parameters.maximumVolume({0, 100}), 0.0f);
  EXPECT_EQ(parameters.maximumVolume({300, 1000}), 0.0f);
  EXPECT_FLOAT_EQ(parameters.maximumVolume({50, 300}), 0.5f);  // the peak inside
  EXPECT_FLOAT_EQ(parameters.maximumVolume({150, 10}), 0.295f);
}

TEST(AudioFileReaderTest, ReadsAnyRateAsStereoAt48kAndSeeks) {
  TempDir dir;
  const auto file = dir / "tone.caf";
  testing::writeToneCaf(
      file,
      {.frequency = 1000, .amplitude = 0.5, .seconds = 2, .sampleRate = 44100, .channels = 1});
  const auto reader = AudioFileReader::open(file);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->duration(), 96000);
  std::vector<float> sound;
  const std::int64_t got = reader->read(200000, sound);
  EXPECT_EQ(got, reader->position());
  EXPECT_NEAR(static_cast<double>(sound.size() / 2), 96000, 64);
  // Mono plays at full level on both channels.
  EXPECT_NEAR(testing::rmsLevel(sound, 4800, 48000), 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_FLOAT_EQ(sound[48000 * 2], sound[48000 * 2 + 1]);
  EXPECT_NEAR(testing::dominantFrequency(sound, 4800, 48000), 1000, 2);

  // Back to the middle: the same samples again.
  reader->seek(48000);
  std::vector<float> again;
  reader->read(4800, again);
  ASSERT_EQ(again.size(), 9600u);
  for (std::size_t i = 0; i < again.size(); i += 997) EXPECT_NEAR(again[i], sound[96000 + i], 1e-3);
}

TEST(AudioFileReaderTest, MissingFileThrowsAndAFileWithoutSoundHasNoTrack) {
  EXPECT_THROW(loadAudioFileInfo("/nonexistent/system.caf"), MediaError);
  TempDir dir;
  const auto video = dir / "video.mov";
  fixtures::writeFixtureVideo(video, {.frameCount = 3});
  EXPECT_FALSE(loadAudioFileInfo(video).hasAudioTrack);
}

TEST(TimeStretchTest, KeepsThePitchAndGivesTheExactLength) {
  std::vector<float> tone;
  for (int i = 0; i < 96000; ++i) {
    const float value =
        static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * i / 48000.0));
    tone.push_back(value);
    tone.push_back(value);
  }
  const std::vector<float> faster = stretchKeepingPitch(tone, 48000);
  ASSERT_EQ(faster.size(), 96000u);
  EXPECT_NEAR(testing::dominantFrequency(faster, 9600, 28800), 1000, 15);
  EXPECT_NEAR(testing::decibels(testing::rmsLevel(faster, 9600, 28800), 0.5 / std::sqrt(2.0)), 0,
              1);
}

TEST(CompositionReaderTest, MixesTracksWithTheirVolumesOverTheLongestTrack) {
  TempDir dir;
  const auto file = dir / "tone.caf";
  testing::writeToneCaf(file, {.frequency = 1000, .amplitude = 0.25, .seconds = 1});
  Composition composition;
  CompositionTrack& first = composition.addTrack();
  first.insertTimeRange(file, {0, 48000}, 0);
  CompositionTrack& second = composition.addTrack();
  second.insertTimeRange(file, {0, 24000}, 48000);  // later, and shorter
  AudioMix mix;
  mix.inputParameters.emplace_back(second.trackID());
  mix.inputParameters.back().setVolume(0.5f, 0);

  CompositionReader reader(std::move(composition), std::move(mix));
  ASSERT_TRUE(reader.startReading());
  std::vector<float> sound;
  std::int64_t expectedTime = 0;
  while (auto buffer = reader.copyNextSampleBuffer()) {
    EXPECT_EQ(buffer->presentationTime, expectedTime);
    EXPECT_LE(buffer->frameCount(), CompositionReader::bufferFrames);
    expectedTime += buffer->frameCount();
    sound.insert(sound.end(), buffer->samples.begin(), buffer->samples.end());
  }
  EXPECT_EQ(reader.status(), CompositionReader::Status::completed);
  EXPECT_EQ(expectedTime, 72000);
  const double full = 0.25 / std::sqrt(2.0);
  EXPECT_NEAR(testing::rmsLevel(sound, 4800, 38400), full, 0.005);
  EXPECT_NEAR(testing::rmsLevel(sound, 52800, 14400), full / 2, 0.005);
}

TEST(CompositionReaderTest, AMissingFileFailsTheStart) {
  Composition composition;
  composition.addTrack().insertTimeRange("/nonexistent/system.caf", {0, 100}, 0);
  CompositionReader reader(std::move(composition), {});
  EXPECT_FALSE(reader.startReading());
  EXPECT_EQ(reader.status(), CompositionReader::Status::failed);
  EXPECT_TRUE(reader.error().has_value());
  EXPECT_FALSE(reader.copyNextSampleBuffer());
}

}  // namespace
}  // namespace brimlet::media
