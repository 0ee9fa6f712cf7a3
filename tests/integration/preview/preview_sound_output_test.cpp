// The preview's sound on the desktop's sound server: the clock of what was heard, which the
// player follows, keeps to real time, and the source is pulled at the sound's rate.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "editor/media_preview_factory.h"
#include "media/audio_output.h"
#include "preview_test_support.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(PreviewSoundOutputTest, TheSinksClockKeepsToRealTime) {
  std::unique_ptr<media::AudioOutput> output = media::makeAudioOutput();
  ASSERT_EQ(dynamic_cast<media::NullAudioOutput*>(output.get()), nullptr)
      << "no sound device: is the test's PulseAudio daemon running?";
  std::atomic<std::int64_t> pulled = 0;
  std::int64_t phase = 0;
  const auto start = Clock::now();
  output->start([&](float* out, std::int64_t frames) {
    for (std::int64_t i = 0; i < frames; ++i, ++phase) {
      const auto value = static_cast<float>(0.2 * std::sin(2 * M_PI * 440 * phase / 48000.0));
      out[i * 2] = value;
      out[i * 2 + 1] = value;
    }
    pulled += frames;
    return frames;
  });
  // A sound server may take a moment before it starts to play a new stream.
  while (pulled < 48000 / 5 && since(start) < 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(pulled, 48000 / 5) << "the sound server took no sound";
  const double clockBefore = output->clock();
  const std::int64_t pulledBefore = pulled;
  const auto measured = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const double wall = since(measured);
  EXPECT_NEAR(output->clock() - clockBefore, wall, 0.25);
  EXPECT_NEAR(static_cast<double>(pulled - pulledBefore) / 48000, wall, 0.25);
  output->stop();
  const std::int64_t stoppedAt = pulled;
  const double stoppedClock = output->clock();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(pulled, stoppedAt);
  EXPECT_EQ(output->clock(), stoppedClock);
}

TEST(PreviewSoundOutputTest, APlayerOnTheSoundDevicePlaysInRealTime) {
  testing::TempDir dir;
  editor_testing::PreviewTake take;
  take.screen = fixtures::FixtureVideo{160, 90, 10, 20};
  take.systemSound = testing::Tone{440, 0.3, 2};
  const RecordingBundle bundle = editor_testing::writePreviewTake(dir / "take.brimlet", take);
  auto sink = std::make_shared<CallbackFrameSink>([](const PreviewFrame&) {}, QSize(160, 90));
  MediaPreviewFactory factory(sink, {}, MediaPreviewPlayer::Options{2});
  PreviewBuild build = factory.makePreviewItem(bundle, RecordingEdit());
  std::unique_ptr<PreviewPlayer> player = factory.makePlayer(build.item);
  bool ended = false;
  build.item->addEndObserver([&] { ended = true; });
  const auto start = Clock::now();
  player->play();
  ASSERT_TRUE(editor_testing::waitUntil([&] { return ended; }, 10));
  // Two seconds of sound, and perhaps a moment before the server starts to play it.
  EXPECT_GE(since(start), 1.9);
  EXPECT_LT(since(start), 5);
}

}  // namespace
}  // namespace brimlet
