// The editor model driving the real player: what the model's tests check against the fake holds
// against the media stack too.
#include <gtest/gtest.h>

#include "editor/media_preview_factory.h"
#include "editor/preview_model.h"
#include "platform/atomic_file.h"
#include "platform/defaults.h"
#include "preview_test_support.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using brimlet::testing::TempDir;
using editor_testing::PreviewTake;
using editor_testing::waitUntil;
using editor_testing::writePreviewTake;

TEST(PreviewModelPlayerTest, LoadsSeeksAndPlaysToTheTrimEnd) {
  TempDir dir;
  PreviewTake take;
  take.screen = fixtures::FixtureVideo{160, 90, 10, 40};  // 4 s
  take.systemSound = testing::Tone{440, 0.5, 4};
  const RecordingBundle bundle = writePreviewTake(dir / "take.brimlet", take);
  RecordingEdit edit;
  FrameStyle frame;
  frame.fill = FrameStyle::Fill::none();
  edit.frame = frame;
  edit.zooms = std::vector<ZoomSegment>();
  edit.trimStart = 0.5;
  edit.trimEnd = 1.5;
  platform::writeFileAtomically(bundle.editFile(), RecordingEdit::encodeJSON(edit));

  std::vector<PreviewFrame> shown;
  auto sink = std::make_shared<CallbackFrameSink>(
      [&](const PreviewFrame& presented) { shown.push_back(presented); }, QSize(160, 90));
  PreviewModelServices services;
  services.factory = std::make_shared<MediaPreviewFactory>(
      sink, [] { return std::make_unique<media::NullAudioOutput>(); },
      MediaPreviewPlayer::Options{2});
  platform::JsonFileDefaults defaults(dir / "defaults.json");
  services.defaults = &defaults;
  PreviewModel model(bundle.folder, std::move(services));
  model.load();
  ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }));
  ASSERT_FALSE(model.errorMessage()) << *model.errorMessage();
  ASSERT_NE(model.player(), nullptr);
  EXPECT_EQ(model.audioKinds(), std::vector<AudioTrack::Kind>{AudioTrack::Kind::system});

  // The load's seek to the trim start, then one of ours.
  ASSERT_TRUE(waitUntil(
      [&] { return !shown.empty() && fixtures::readFrameNumber(shown.back().image) == 5; }));
  model.seek(1.2);
  ASSERT_TRUE(waitUntil(
      [&] { return !shown.empty() && fixtures::readFrameNumber(shown.back().image) == 12; }));
  EXPECT_EQ(model.currentTime(), 1.2);

  model.togglePlay();
  EXPECT_TRUE(model.isPlaying());
  ASSERT_TRUE(waitUntil([&] { return !model.isPlaying(); }, 10));
  EXPECT_NEAR(model.currentTime(), 1.5, 0.01);
  model.stop();
  EXPECT_EQ(model.player(), nullptr);
}

}  // namespace
}  // namespace brimlet
