#include "export/audio_mixer.h"

#include <gtest/gtest.h>

#include "export/click_sound.h"
#include "export/composition_time_map.h"
#include "media/media_error.h"
#include "sound_tools.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using brimlet::testing::TempDir;
using Envelope = AudioMixer::Envelope;
using media::CompositionSegment;
using media::TickRange;

void expectEnvelope(const Envelope& actual, const Envelope& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].time, expected[i].time, 1e-9) << "point " << i;
    EXPECT_NEAR(actual[i].volume, expected[i].volume, 1e-9) << "point " << i;
  }
}

struct MuteCase {
  const char* name;
  Envelope envelope;
  std::vector<AudioMixer::Range> ranges;
  double ramp;
  Envelope expected;
};

class MuteRangesTest : public ::testing::TestWithParam<MuteCase> {};

TEST_P(MuteRangesTest, SilencesWithRamps) {
  const MuteCase& c = GetParam();
  expectEnvelope(AudioMixer::muteRanges(c.envelope, c.ranges, c.ramp), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MuteRangesTest,
    ::testing::Values(MuteCase{"ConstantVolume",
                               {{0, 0.6}, {10, 0.6}},
                               {{5, 8}},
                               0.03,
                               {{0, 0.6}, {4.97, 0.6}, {5, 0}, {8, 0}, {8.03, 0.6}, {10, 0.6}}},
                      MuteCase{"SlopeIsInterpolated",
                               {{0, 0}, {10, 1}},
                               {{5, 6}},
                               0.25,
                               {{0, 0}, {4.75, 0.475}, {5, 0}, {6, 0}, {6.25, 0.625}, {10, 1}}},
                      // Between the ranges both ramps apply; the smaller gain wins.
                      MuteCase{"OverlappingRampsTakeTheSmallerGain",
                               {{0, 1}, {10, 1}},
                               {{2, 3}, {3.375, 4}},
                               0.25,
                               {{0, 1},
                                {1.75, 1},
                                {2, 0},
                                {3, 0},
                                {3.125, 0.5},
                                {3.25, 0.5},
                                {3.375, 0},
                                {4, 0},
                                {4.25, 1},
                                {10, 1}}},
                      MuteCase{"RampBeforeZeroStays",
                               {{0, 1}, {10, 1}},
                               {{0, 1}},
                               0.25,
                               {{-0.25, 1}, {0, 0}, {1, 0}, {1.25, 1}, {10, 1}}},
                      MuteCase{"NoRanges", {{0, 1}, {10, 1}}, {}, 0.03, {{0, 1}, {10, 1}}}),
    [](const auto& test) { return std::string(test.param.name); });

struct ShiftCase {
  const char* name;
  Envelope envelope;
  double start;
  Envelope expected;
};

class ShiftEnvelopeTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftEnvelopeTest, RebasesToTheStart) {
  const ShiftCase& c = GetParam();
  expectEnvelope(AudioMixer::shiftEnvelope(c.envelope, c.start), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShiftEnvelopeTest,
    ::testing::Values(
        ShiftCase{"ZeroOrLessKeepsIt", {{-1, 0.5}, {4, 1}}, 0, {{-1, 0.5}, {4, 1}}},
        ShiftCase{"BetweenPointsStartsWithTheValueThere",
                  {{0, 0}, {4, 1}, {8, 1}},
                  1,
                  {{0, 0.25}, {3, 1}, {7, 1}}},
        ShiftCase{"OnAPointStartsWithIt", {{0, 0}, {4, 1}, {8, 0}}, 4, {{0, 1}, {4, 0}}},
        ShiftCase{"PastTheLastPointHoldsItsVolume", {{0, 0}, {4, 0.3}}, 9, {{0, 0.3}}},
        ShiftCase{"EmptyStaysEmpty", {}, 2, {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ApplyEnvelopeTest, SetsAtZeroThenRampsOrHolds) {
  using Change = media::AudioMixInputParameters::Change;
  struct Case {
    Envelope envelope;
    std::vector<Change> expected;
  };
  const std::vector<Case> cases{
      {{{3, 0.5}}, {{{0, 0}, 0.5f, 0.5f}}},
      {{{1, 0.5}, {1, 0.2}}, {{{0, 0}, 0.5f, 0.5f}}},
      {{}, {{{0, 0}, 0.0f, 0.0f}}},
      {{{0, 1}, {1, 0}, {2, 0}},
       {{{0, 0}, 1.0f, 1.0f}, {{0, 48000}, 1.0f, 0.0f}, {{48000, 0}, 0.0f, 0.0f}}},
  };
  for (const Case& c : cases) {
    media::AudioMixInputParameters parameters(7);
    AudioMixer::applyEnvelope(c.envelope, parameters);
    EXPECT_EQ(parameters.changes(), c.expected);
  }
}

// A recording folder with a click file of its own.
class AudioMixerFilesTest : public ::testing::Test {
 protected:
  std::filesystem::path clickFile() { return clicks_.file(); }
  std::function<std::filesystem::path()> clickSound() {
    return [this] { return clickFile(); };
  }

  TempDir dir_;
  RecordingBundle bundle_{dir_ / "take.brimlet"};
  ClickSoundCache clicks_{[this] { return dir_.path(); }};

  void SetUp() override { std::filesystem::create_directories(bundle_.folder); }
};

TEST_F(AudioMixerFilesTest, LaysClicksOutWithoutOverlapInsideTheRange) {
  struct Case {
    std::vector<double> clicks;
    double start;
    double end;
    // The click track's segments as (timeline start, empty).
    std::vector<std::pair<std::int64_t, bool>> expected;
  };
  const std::vector<Case> cases{
      // 20 ms after a click lies inside its sound and is dropped.
      {{1.02, 1.0}, 0, 5, {{0, true}, {48000, false}}},
      // Where the previous click ends: back to back.
      {{1.0, 1.04}, 0, 5, {{0, true}, {48000, false}, {49920, false}}},
      // Both ends of the range count; a hair outside does not.
      {{0.9999, 1.0, 3.0, 3.0001}, 1, 3, {{0, false}, {1920, true}, {96000, false}}},
  };
  for (const Case& c : cases) {
    media::Composition composition;
    const AudioMixer mixer =
        AudioMixer::make({}, c.clicks, bundle_, composition, c.start, c.end, clickSound());
    ASSERT_TRUE(mixer.clickTrackID);
    const auto& segments = composition.tracks().at(0).segments();
    ASSERT_EQ(segments.size(), c.expected.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i].target.start, c.expected[i].first) << i;
      EXPECT_EQ(segments[i].isEmpty(), c.expected[i].second) << i;
      if (!segments[i].isEmpty()) {
        EXPECT_EQ(segments[i].target.duration, 1920);
      }
    }
  }
}

TEST_F(AudioMixerFilesTest, PlacesRecordedFilesCutToTheRange) {
  testing::writeToneCaf(bundle_.audioFile(AudioTrack::Kind::system), {.seconds = 10});
  testing::writeToneCaf(bundle_.audioFile(AudioTrack::Kind::microphone), {.seconds = 2});
  struct Case {
    std::vector<AudioTrack> tracks;
    double start;
    double end;
    std::vector<CompositionSegment> expected;  // of the one track; none: no track
  };
  const auto system = bundle_.audioFile(AudioTrack::Kind::system);
  const std::vector<Case> cases{
      {{{AudioTrack::Kind::system, 2}},
       0,
       8,
       {{{0, 96000}, std::nullopt, {}}, {{96000, 288000}, system, {0, 288000}}}},
      {{{AudioTrack::Kind::system, -1}}, 1, 20, {{{0, 384000}, system, {96000, 384000}}}},
      {{{AudioTrack::Kind::system, 8}}, 0, 8, {}},
      {{{AudioTrack::Kind::microphone, 1}}, 3, 8, {}},
  };
  for (const Case& c : cases) {
    media::Composition composition;
    const AudioMixer mixer =
        AudioMixer::make(c.tracks, {}, bundle_, composition, c.start, c.end, clickSound());
    EXPECT_FALSE(mixer.clickTrackID);
    if (c.expected.empty()) {
      EXPECT_TRUE(composition.tracks().empty());
      EXPECT_TRUE(mixer.trackIDs.empty());
      continue;
    }
    ASSERT_EQ(composition.tracks().size(), 1u);
    EXPECT_EQ(mixer.trackIDs.at(c.tracks[0].kind), composition.tracks()[0].trackID());
    EXPECT_EQ(composition.tracks()[0].segments(), c.expected);
  }
}

TEST_F(AudioMixerFilesTest, AMissingFileFailsTheBuild) {
  media::Composition composition;
  EXPECT_THROW(AudioMixer::make({{AudioTrack::Kind::microphone, 0}}, {}, bundle_, composition, 0, 5,
                                clickSound()),
               MediaError);
}

RecordingEdit editWith(std::function<void(RecordingEdit&)> change) {
  RecordingEdit edit;
  change(edit);
  return edit;
}

SpeedSpan speed(double start, double end, double rate, std::optional<bool> mutes) {
  return SpeedSpan{QUuid::createUuid(), start, end, rate, mutes};
}

TEST(AudioMixTest, VolumesAreClampedAndTheClickTrackFollowsTheCursorLook) {
  const AudioMixer mixer{{{AudioTrack::Kind::system, 1}, {AudioTrack::Kind::microphone, 2}}, 3, 0};
  struct Case {
    const char* name;
    RecordingEdit edit;
    float system;
    float microphone;
    float click;
  };
  CursorStyle loud;
  loud.clickSound = true;
  loud.clickVolume = 2;
  CursorStyle off;
  off.clickSound = false;
  off.clickVolume = 0.8;
  const std::vector<Case> cases{
      {"Defaults", {}, 1, 1, 0},
      {"Clamped", editWith([&](RecordingEdit& e) {
         e.systemVolume = 1.5;
         e.microphoneVolume = -0.5;
         e.cursor = loud;
       }),
       1, 0, 1},
      {"ClickSoundOff", editWith([&](RecordingEdit& e) {
         e.systemVolume = 0.25;
         e.cursor = off;
       }),
       0.25, 1, 0},
  };
  for (const Case& c : cases) {
    const media::AudioMix mix = mixer.makeAudioMix(c.edit, 10);
    ASSERT_EQ(mix.inputParameters.size(), 3u) << c.name;
    EXPECT_FLOAT_EQ(mix.parametersFor(1)->volumeAt(240000), c.system) << c.name;
    EXPECT_FLOAT_EQ(mix.parametersFor(2)->volumeAt(240000), c.microphone) << c.name;
    EXPECT_FLOAT_EQ(mix.parametersFor(3)->volumeAt(240000), c.click) << c.name;
  }
}

TEST(AudioMixTest, SpedUpBlocksMuteUnlessTheyKeepTheirSoundAndTimesAreOnTheOutputTimeline) {
  const AudioMixer mixer{{{AudioTrack::Kind::system, 1}}, std::nullopt, 1};
  const RecordingEdit edit = editWith([](RecordingEdit& e) {
    e.speedSpans = std::vector<SpeedSpan>{speed(2, 3, 0, std::nullopt),  // cut: not muted
                                          speed(4, 8, 4, std::nullopt),  // muted
                                          speed(10, 14, 4, false),       // kept
                                          speed(9, 8.5, 2, true)};       // back to front
    e.audioSpans = std::map<std::string, std::vector<AudioSpan>>{
        {"system", {AudioSpan{QUuid::createUuid(), 0, 20, 0.5}}}};
  });
  const media::AudioMix mix = mixer.makeAudioMix(edit, 20);
  ASSERT_EQ(mix.inputParameters.size(), 1u);
  const media::AudioMixInputParameters& system = mix.inputParameters[0];
  // Output time = source time − 1 (the cut) − 1 (range start 1), until the
  // muted block at source 4..8, which plays in output 2..3.
  const auto at = [&](double outputSeconds) {
    return system.volumeAt(media::ticksFromSeconds(outputSeconds));
  };
  EXPECT_FLOAT_EQ(at(0.5), 0.5f);      // source 1.5
  EXPECT_FLOAT_EQ(at(1.5), 0.5f);      // source 3.5
  EXPECT_FLOAT_EQ(at(2.5), 0.0f);      // inside the muted block
  EXPECT_NEAR(at(1.985), 0.25, 0.01);  // half way down the 30 ms ramp before it
  EXPECT_FLOAT_EQ(at(3.1), 0.5f);      // after the block and its ramp
  EXPECT_FLOAT_EQ(at(5.5), 0.5f);      // inside the block that keeps its sound (output 5..6)
}

TEST(ApplyToCompositionTest, CutsAndScalesInsideTheRange) {
  const auto file = std::filesystem::path("s.caf");
  media::Composition composition;
  composition.addTrack().insertTimeRange(file, {48000, 8 * 48000}, 0);  // source 1..9
  const TimeMap map(
      std::vector<SpeedSpan>{speed(0, 0.5, 2, std::nullopt), speed(2, 4, 0, std::nullopt),
                             speed(6, 8, 2, std::nullopt)},
      10);
  applyToComposition(map, composition, 1, 9);
  const std::vector<CompositionSegment> expected{
      {{0, 48000}, file, {48000, 48000}},            // 1..2
      {{48000, 96000}, file, {4 * 48000, 96000}},    // 4..6
      {{144000, 48000}, file, {6 * 48000, 96000}},   // 6..8 at 2x
      {{192000, 48000}, file, {8 * 48000, 48000}}};  // 8..9
  EXPECT_EQ(composition.tracks()[0].segments(), expected);
  EXPECT_DOUBLE_EQ(media::secondsFromTicks(composition.duration()),
                   map.outputTime(9) - map.outputTime(1));
}

}  // namespace
}  // namespace brimlet
