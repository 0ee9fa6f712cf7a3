#include "editor/media_preview_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <map>
#include <random>

#include "editor/media_preview_factory.h"
#include "editor/preview_compositor.h"
#include "export/video_frames.h"
#include "media/audio_file_reader.h"
#include "media/composition_reader.h"
#include "preview_test_support.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using brimlet::testing::TempDir;
using editor_testing::PreviewTake;
using editor_testing::waitUntil;
using editor_testing::writePreviewTake;

// A look whose frames show the screen picture whole and unzoomed, so that the fixture's frame
// numbers read back from the composed frames.
RecordingEdit plainEdit() {
  RecordingEdit edit;
  FrameStyle frame;
  frame.fill = FrameStyle::Fill::none();
  edit.frame = frame;
  CursorStyle cursor;
  cursor.hidden = true;
  edit.cursor = cursor;
  edit.zooms = std::vector<ZoomSegment>();
  return edit;
}

struct Presented {
  std::vector<PreviewFrame> frames;
};

class MediaPreviewPlayerTest : public ::testing::Test {
 protected:
  void build(const RecordingBundle& bundle, const RecordingEdit& edit, QSize view = QSize()) {
    sink_ = std::make_shared<CallbackFrameSink>(
        [this](const PreviewFrame& frame) { presented_.frames.push_back(frame); }, view);
    factory_ = std::make_unique<MediaPreviewFactory>(
        sink_,
        [this] {
          return std::make_unique<media::NullAudioOutput>(
              [this](const float* samples, std::int64_t frames) {
                std::lock_guard lock(soundMutex_);
                sound_.insert(sound_.end(), samples, samples + frames * 2);
              });
        },
        MediaPreviewPlayer::Options{2});
    build_ = factory_->makePreviewItem(bundle, edit);
    player_ = factory_->makePlayer(build_.item);
  }

  // Seeks and waits for the completion; the frame number the seek showed, -1 for none.
  int seekAndRead(double t) {
    std::optional<bool> finished;
    presented_.frames.clear();
    player_->seek(playerTime(t), {0, 1}, {0, 1}, [&](bool done) { finished = done; });
    EXPECT_TRUE(waitUntil([&] { return finished.has_value(); })) << "seek to " << t;
    EXPECT_TRUE(finished.value_or(false));
    if (presented_.frames.empty()) return -1;
    EXPECT_NEAR(presented_.frames.back().time, playerTime(t).seconds(), 1e-9);
    return fixtures::readFrameNumber(presented_.frames.back().image).value_or(-2);
  }

  TempDir dir_;
  std::shared_ptr<CallbackFrameSink> sink_;
  std::unique_ptr<MediaPreviewFactory> factory_;
  PreviewBuild build_;
  std::unique_ptr<PreviewPlayer> player_;
  Presented presented_;
  std::mutex soundMutex_;
  std::vector<float> sound_;
};

TEST_F(MediaPreviewPlayerTest, SeeksShowTheFrameAtTheirTarget) {
  PreviewTake take;
  take.screen = fixtures::FixtureVideo{320, 180, 30, 300};  // 10 s; keyframes 250 frames apart
  build(writePreviewTake(dir_ / "take.brimlet", take), plainEdit(), QSize(640, 360));
  std::mt19937 random(3);
  std::uniform_real_distribution<double> times(0, 9.99);
  std::vector<double> targets{0, 9.99, 8.5, 8.5 - 1.0 / 30, 1.0 / 30, 250.0 / 30, 249.0 / 30};
  while (targets.size() < 20) targets.push_back(times(random));
  for (double t : targets) {
    const int expected = static_cast<int>(std::floor(playerTime(t).seconds() * 30 + 1e-9));
    EXPECT_EQ(seekAndRead(t), expected) << "t = " << t;
    ASSERT_FALSE(presented_.frames.empty());
    // Drawn at the view's size, in the output's shape.
    EXPECT_EQ(presented_.frames.back().image.size(), QSize(640, 360));
  }
}

TEST_F(MediaPreviewPlayerTest, AFrameIsThePlansRenderOfItsSourceTime) {
  PreviewTake take;
  take.screen = fixtures::FixtureVideo{320, 180, 30, 90};
  take.clickTimes = {0.5, 2.2};
  const RecordingBundle bundle = writePreviewTake(dir_ / "take.brimlet", take);
  RecordingEdit edit;  // the default look: background, cursor, automatic zooms
  edit.speedSpans = std::vector<SpeedSpan>{SpeedSpan{QUuid::createUuid(), 1, 1.5, 0, std::nullopt}};
  build(bundle, edit);
  const double t = 1.7;  // source time 2.2
  ASSERT_NE(seekAndRead(t), -1);
  const QImage shown = presented_.frames.back().image;

  auto plan = build_.box->plan();
  auto frames = VideoFrames::open(bundle.screenVideoFile(), true, 0);
  const double source = TimeMap(edit.speedSpans, plan->meta().duration).sourceTime(t);
  EXPECT_NEAR(source, 2.2, 1e-9);
  const engine::Image expected =
      plan->render(engine::Image::fromQImage(*frames->frame(source)), engine::Image(), source);
  EXPECT_EQ(shown.size(), QSize(1920, 1080));
  EXPECT_TRUE(shown == expected.qimage());
}

// The webcam picture of a seek is decoded beside the screen picture: each shown frame must
// still hold both pictures of its own time, also after seeks in every direction.
TEST_F(MediaPreviewPlayerTest, AFrameWithAWebcamIsThePlansRenderOfBothPicturesAtItsTime) {
  PreviewTake take;
  take.screen = fixtures::FixtureVideo{320, 180, 30, 120};
  take.webcam = fixtures::FixtureVideo{160, 96, 30, 120};  // one keyframe for the whole file
  take.webcamOffset = 0.5;
  const RecordingBundle bundle = writePreviewTake(dir_ / "take.brimlet", take);
  build(bundle, RecordingEdit());

  // Expected frames first, in order, as the exporter reads the files.
  const std::vector<double> times{0.62, 1.0, 1.9, 2.45, 3.3, 3.9};
  auto plan = build_.box->plan();
  auto screen = VideoFrames::open(bundle.screenVideoFile(), true, 0);
  auto webcam = VideoFrames::open(bundle.webcamVideoFile(), false, 0.5);
  std::map<double, QImage> expected;
  for (double t : times) {
    const double at = playerTime(t).seconds();
    const std::optional<QImage> webcamPicture = webcam->frame(at);
    ASSERT_TRUE(webcamPicture) << "t = " << t;
    expected[t] = plan->render(engine::Image::fromQImage(*screen->frame(at)),
                               engine::Image::fromQImage(*webcamPicture), at)
                      .qimage();
  }
  for (double t : {3.3, 1.0, 3.9, 0.62, 2.45, 1.9, 1.0, 3.3}) {
    ASSERT_NE(seekAndRead(t), -1) << "t = " << t;
    EXPECT_TRUE(presented_.frames.back().image == expected[t]) << "t = " << t;
  }
}

TEST_F(MediaPreviewPlayerTest, PlayingReportsTimeAndStopsAtTheForwardEnd) {
  PreviewTake take;
  take.screen = fixtures::FixtureVideo{160, 90, 30, 90};
  build(writePreviewTake(dir_ / "take.brimlet", take), plainEdit(), QSize(160, 90));
  std::vector<double> reports;
  player_->addPeriodicTimeObserver(
      {1, 30}, [&](media::MediaTime time) { reports.push_back(time.seconds()); });
  int ends = 0;
  build_.item->addEndObserver([&] { ++ends; });
  build_.item->setForwardPlaybackEnd(media::MediaTime{600, 600});
  seekAndRead(0);
  reports.clear();
  player_->play();
  EXPECT_EQ(player_->rate(), 1);
  ASSERT_TRUE(waitUntil([&] { return ends > 0; }));
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(player_->rate(), 0);
  // About 30 reports a second, rising, ending at the forward end.
  EXPECT_GE(reports.size(), 5u);
  EXPECT_LE(reports.size(), 45u);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_NEAR(reports.back(), 1.0, 1.0 / 600);
  // Frames were shown while playing (a loaded machine drops some).
  EXPECT_GE(presented_.frames.size(), 3u);
  EXPECT_GE(dynamic_cast<MediaPreviewPlayer&>(*player_).statistics().presented, 2);
}

// A main thread held up while playing gets the newest picture when it comes back, not every
// picture composed meanwhile at the view's size: at most one waits for the view.
TEST_F(MediaPreviewPlayerTest, FramesForAHeldUpMainThreadAreCoalesced) {
  PreviewTake take;
  take.screen = fixtures::FixtureVideo{160, 90, 30, 150};
  build(writePreviewTake(dir_ / "take.brimlet", take), plainEdit(), QSize(160, 90));
  auto& player = dynamic_cast<MediaPreviewPlayer&>(*player_);
  seekAndRead(0);
  const PreviewEngine::Statistics before = player.statistics();
  presented_.frames.clear();
  player_->play();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  QCoreApplication::processEvents();
  EXPECT_LE(presented_.frames.size(), 1u) << "pictures queued up for the view";
  player_->pause();
  const PreviewEngine::Statistics after = player.statistics();
  EXPECT_GE(after.dropped - before.dropped, 10) << "the replaced pictures count as dropped";
}

TEST_F(MediaPreviewPlayerTest, EverySeekCompletionIsDelivered) {
  PreviewTake take;
  build(writePreviewTake(dir_ / "take.brimlet", take), plainEdit(), QSize(160, 90));
  std::vector<std::pair<int, bool>> completions;
  auto completion = [&](int n) { return [&, n](bool done) { completions.push_back({n, done}); }; };
  player_->seek(playerTime(1), {0, 1}, {0, 1}, completion(1));
  player_->seek(playerTime(2), {0, 1}, {0, 1}, completion(2));
  ASSERT_TRUE(waitUntil([&] { return completions.size() == 2; }));
  EXPECT_EQ(completions[0], (std::pair{1, false}));
  EXPECT_EQ(completions[1], (std::pair{2, true}));

  player_->seek(playerTime(3), {0, 1}, {0, 1}, completion(3));
  auto next = factory_->makePreviewItem(RecordingBundle{dir_ / "take.brimlet"}, plainEdit());
  player_->replaceCurrentItem(next.item);
  ASSERT_EQ(completions.size(), 3u);
  EXPECT_EQ(completions[2], (std::pair{3, false}));
  // A frame of the old item is never shown after the new one came.
  presented_.frames.clear();
  EXPECT_EQ(seekAndRead(4), 40);

  player_->seek(playerTime(5), {0, 1}, {0, 1}, completion(5));
  player_.reset();
  ASSERT_EQ(completions.size(), 4u);
  EXPECT_EQ(completions[3], (std::pair{5, false}));
}

TEST_F(MediaPreviewPlayerTest, AnItemWhoseFilesWentAwayReportsItAndStillCompletesSeeks) {
  const RecordingBundle bundle = writePreviewTake(dir_ / "take.brimlet", PreviewTake());
  sink_ = std::make_shared<CallbackFrameSink>([](const PreviewFrame&) {});
  factory_ = std::make_unique<MediaPreviewFactory>(
      sink_, [] { return std::make_unique<media::NullAudioOutput>(); },
      MediaPreviewPlayer::Options{1});
  build_ = factory_->makePreviewItem(bundle, plainEdit());
  std::filesystem::remove(bundle.screenVideoFile());
  player_ = factory_->makePlayer(build_.item);
  std::optional<std::string> failure;
  dynamic_cast<MediaPreviewPlayer&>(*player_).setFailureHandler(
      [&](const std::string& message) { failure = message; });
  ASSERT_TRUE(waitUntil([&] { return failure.has_value(); }));
  EXPECT_NE(failure->find("recording.mov"), std::string::npos) << *failure;
  std::optional<bool> finished;
  player_->seek(playerTime(1), {0, 1}, {0, 1}, [&](bool done) { finished = done; });
  ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
  EXPECT_FALSE(*finished);
}

TEST_F(MediaPreviewPlayerTest, TheSoundIsTheTrackTimesItsVolumeCurve) {
  PreviewTake take;
  take.screen = fixtures::FixtureVideo{160, 90, 10, 30};
  take.systemSound = testing::Tone{440, 0.5, 3};
  const RecordingBundle bundle = writePreviewTake(dir_ / "take.brimlet", take);
  RecordingEdit edit = plainEdit();
  edit.systemVolume = 0.5;
  // One sound block from 0.4 s on: silence before it, its own volume within, a ramp between.
  edit.setAudioSpansForKind(std::vector<AudioSpan>{AudioSpan{QUuid::createUuid(), 0.4, 3, 0.8}},
                            AudioTrack::Kind::system);
  build(bundle, edit, QSize(160, 90));
  ASSERT_TRUE(build_.mixer);
  seekAndRead(0);
  player_->play();
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard lock(soundMutex_);
    return sound_.size() >= 48000 * 2;
  }));
  player_->pause();

  std::vector<float> tone;
  auto reader = media::AudioFileReader::open(bundle.audioFile(AudioTrack::Kind::system));
  reader->read(48000, tone);
  {
    std::lock_guard lock(soundMutex_);
    const std::optional<media::AudioMix> mix =
        dynamic_cast<MediaPreviewItem&>(*build_.item).audioMix();
    ASSERT_TRUE(mix);
    const media::AudioMixInputParameters* curve =
        mix->parametersFor(build_.mixer->trackIDs.at(AudioTrack::Kind::system));
    ASSERT_NE(curve, nullptr);
    double worst = 0;
    for (std::size_t i = 0; i < tone.size(); ++i) {
      const double volume = curve->volumeAt(static_cast<std::int64_t>(i / 2));
      worst = std::max(worst, std::abs(static_cast<double>(sound_[i]) - tone[i] * volume));
    }
    EXPECT_LT(worst, 1e-6);
    EXPECT_EQ(curve->volumeAt(48000 / 10), 0);
    EXPECT_GT(curve->volumeAt(48000 * 3 / 4), 0.3);
    EXPECT_GT(testing::rmsLevel(sound_, 48000 * 3 / 4, 4800), 0.1);
    sound_.clear();
  }

  // A change of the mix while playing is heard at once, without a new item.
  const auto frames = [&] {
    std::lock_guard wait(soundMutex_);
    return static_cast<std::int64_t>(sound_.size() / 2);
  };
  player_->play();
  ASSERT_TRUE(waitUntil([&] { return frames() >= 4800; }));
  RecordingEdit quiet = edit;
  quiet.setAudioSpansForKind(std::nullopt, AudioTrack::Kind::system);
  quiet.systemVolume = 0;
  const std::int64_t changedAt = frames();
  build_.item->setAudioMix(build_.mixer->makeAudioMix(quiet, 3));
  ASSERT_TRUE(waitUntil([&] { return frames() >= changedAt + 24000; }));
  player_->pause();
  std::lock_guard lock(soundMutex_);
  EXPECT_GT(testing::rmsLevel(sound_, 0, 2400), 0.1);
  // Whatever the output pulls after the change has the new mix; a pull that began just before it
  // (up to a quarter second late on a busy machine) still has the old one.
  EXPECT_LT(testing::rmsLevel(sound_, changedAt + 12000, 12000), 1e-6);
}

TEST(PreviewSoundTest, AMutedSpeedUpIsSilentAndAStretchHalvesTheLength) {
  TempDir dir;
  PreviewTake take;
  take.screen = fixtures::FixtureVideo{160, 90, 10, 40};
  take.systemSound = testing::Tone{440, 0.5, 4};
  const RecordingBundle bundle = writePreviewTake(dir / "take.brimlet", take);

  // Everything played twice as fast, the pitch kept.
  RecordingEdit doubled;
  doubled.speedSpans =
      std::vector<SpeedSpan>{SpeedSpan{QUuid::createUuid(), 0, 4, 2, std::optional(false)}};
  PreviewComposition fast = PreviewComposition::make(bundle, doubled);
  media::CompositionReader stretched(fast.audio, *fast.audioMix);
  ASSERT_TRUE(stretched.startReading());
  std::vector<float> out;
  while (auto buffer = stretched.copyNextSampleBuffer()) {
    out.insert(out.end(), buffer->samples.begin(), buffer->samples.end());
  }
  EXPECT_NEAR(static_cast<double>(out.size()) / 2, 2 * 48000, 0.01 * 2 * 48000);
  EXPECT_NEAR(testing::dominantFrequency(out, 24000, 24000), 440, 10);

  // A muted speed-up from 1 to 3 s: silent from output 1.03 to 1.97 s.
  RecordingEdit muted;
  muted.speedSpans =
      std::vector<SpeedSpan>{SpeedSpan{QUuid::createUuid(), 1, 3, 2, std::optional(true)}};
  PreviewComposition quiet = PreviewComposition::make(bundle, muted);
  EXPECT_NEAR(quiet.duration(), 3, 1e-6);
  media::CompositionReader reader(quiet.audio, *quiet.audioMix);
  ASSERT_TRUE(reader.startReading());
  out.clear();
  while (auto buffer = reader.copyNextSampleBuffer()) {
    out.insert(out.end(), buffer->samples.begin(), buffer->samples.end());
  }
  EXPECT_GT(testing::rmsLevel(out, 0, 48000), 0.3);
  EXPECT_LT(testing::rmsLevel(out, 49500, 45000), 1e-6);
  EXPECT_GT(testing::rmsLevel(out, 2 * 48000 + 2000, 40000), 0.3);
}

}  // namespace
}  // namespace brimlet
