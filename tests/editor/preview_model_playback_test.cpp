#include <gtest/gtest.h>

#include "editor_test_support.h"

namespace brimlet::editor_testing {
namespace {

using PlaybackTest = EditorModelTest;

TEST_F(PlaybackTest, AModelNeverLoadedIgnoresThePlayhead) {
  PreviewModel& editor = makeModel();
  editor.seek(5);
  editor.step(1);
  editor.togglePlay();
  EXPECT_EQ(editor.currentTime(), 0);
  EXPECT_FALSE(editor.isPlaying());
  EXPECT_EQ(editor.player(), nullptr);
}

TEST_F(PlaybackTest, WithoutEditJsonTheEmptyEditLoadsAndSeeksToTheTrimStart) {
  PreviewModel& editor = loaded();
  ASSERT_NE(editor.player(), nullptr);
  EXPECT_EQ(editor.edit(), RecordingEdit());
  EXPECT_FALSE(editor.knownEditData());
  EXPECT_EQ(editor.duration(), 20);
  EXPECT_EQ(editor.sourceSize(), QSizeF(400, 290));
  EXPECT_FALSE(editor.errorMessage());
  EXPECT_EQ(player().timeObserverIntervals, (std::vector<media::MediaTime>{{1, 30}}));
  ASSERT_EQ(player().seeks.size(), 1u);
  EXPECT_EQ(player().seeks[0].time, (media::MediaTime{0, 600}));
  EXPECT_EQ(item().endObservers.size(), 1u);
  // The preview was built for the edit the model read, not from the file again.
  EXPECT_EQ(factory->builtEdits, std::vector<RecordingEdit>{RecordingEdit()});
}

TEST_F(PlaybackTest, ANewerEditJsonFailsTheLoadWithoutAPlayer) {
  testing::writeFile(recording.bundle.editFile(), R"({"version": 2})");
  PreviewModel& editor = loaded();
  EXPECT_EQ(editor.player(), nullptr);
  EXPECT_EQ(editor.errorMessage(), "edit.json has version 2, which needs a newer Brimlet.");
}

TEST_F(PlaybackTest, AFailedBuildIsShown) {
  factory->failure = "The recording has no video track.";
  PreviewModel& editor = loaded();
  EXPECT_EQ(editor.player(), nullptr);
  EXPECT_EQ(editor.errorMessage(), "The recording has no video track.");
}

TEST_F(PlaybackTest, OverlappingZoomsAreShownApartWhileTheFileStaysAsItWas) {
  RecordingEdit edit;
  edit.zooms = {zoom(2, 6), zoom(4, 8), zoom(15, 25)};
  edit.speedSpans = {speedSpan(10, 12, 2), speedSpan(1, 3, 0)};
  recording.writeEdit(edit);
  const std::string bytes = testing::readFile(recording.bundle.editFile());
  PreviewModel& editor = loaded();
  ASSERT_TRUE(editor.edit().zooms);
  const std::vector<ZoomSegment>& zooms = *editor.edit().zooms;
  ASSERT_EQ(zooms.size(), 3u);
  EXPECT_EQ(zooms[1].start, 6);
  EXPECT_EQ(zooms[1].end, 8);
  EXPECT_EQ(zooms[2].end, 20);
  // Speed blocks are sorted for the lane rules.
  EXPECT_EQ(editor.edit().speedSpans->front().start, 1);
  EXPECT_EQ(testing::readFile(recording.bundle.editFile()), bytes);
  EXPECT_EQ(editor.knownEditData(), bytes);
}

TEST_F(PlaybackTest, SeeksAreClampedToTheTake) {
  struct Case {
    double asked;
    double expected;
  };
  PreviewModel& editor = loaded();
  for (const Case c : {Case{-3, 0}, Case{25, 20}, Case{7.5, 7.5}}) {
    editor.seek(c.asked);
    EXPECT_EQ(editor.currentTime(), c.expected) << c.asked;
    ASSERT_FALSE(player().seeks.empty());
    EXPECT_EQ(player().seeks.back().time, playerTime(c.expected)) << c.asked;
    EXPECT_EQ(player().seeks.back().toleranceBefore.value, 0);
    EXPECT_EQ(player().seeks.back().toleranceAfter.value, 0);
    finishSeeks();
  }
}

TEST_F(PlaybackTest, SeeksAskedForDuringASeekGiveOneMoreSeekToTheLast) {
  PreviewModel& editor = loaded();
  const std::size_t before = player().seeks.size();
  editor.seek(1);
  editor.seek(2);
  editor.seek(3);
  editor.seek(4);
  EXPECT_EQ(player().seeks.size(), before + 1);
  EXPECT_EQ(editor.currentTime(), 4);
  player().completeSeek();
  waitUntil([&] { return player().seeks.size() == before + 2; });
  EXPECT_EQ(player().seeks.back().time, playerTime(4));
  finishSeeks();
  EXPECT_FALSE(editor.isSeeking());
  EXPECT_EQ(player().seeks.size(), before + 2);
}

TEST_F(PlaybackTest, TheClockMapsPlayerTimeAndIsIgnoredWhileSeeking) {
  RecordingEdit edit;
  edit.speedSpans = {speedSpan(0, 4, 2)};
  recording.writeEdit(edit);
  PreviewModel& editor = loaded();
  player().tick(playerTime(3));  // output 3 s is source 5 s
  EXPECT_EQ(editor.currentTime(), 5);
  editor.seek(10);
  player().tick(playerTime(1));
  EXPECT_EQ(editor.currentTime(), 10);
  finishSeeks();
  player().play();
  player().tick(playerTime(1));
  EXPECT_EQ(editor.currentTime(), 2);
  EXPECT_TRUE(editor.isPlaying());
}

TEST_F(PlaybackTest, PlayingNearTheTrimEndStartsAgainFromTheTrimStart) {
  struct Case {
    double beforeEnd;
    bool restarts;
  };
  RecordingEdit edit;
  edit.trimStart = 2;
  edit.trimEnd = 10;
  recording.writeEdit(edit);
  PreviewModel& editor = loaded();
  for (const Case c : {Case{0.04, true}, Case{0.06, false}}) {
    editor.seek(10 - c.beforeEnd);
    finishSeeks();
    const std::size_t seeks = player().seeks.size();
    editor.togglePlay();
    EXPECT_TRUE(editor.isPlaying());
    EXPECT_EQ(player().seeks.size(), seeks + (c.restarts ? 1 : 0)) << c.beforeEnd;
    if (c.restarts) {
      EXPECT_EQ(editor.currentTime(), 2);
    }
    finishSeeks();
    editor.togglePlay();
    EXPECT_FALSE(editor.isPlaying());
  }
}

TEST_F(PlaybackTest, TheForwardEndIsTheTrimEndOnTheOutputTimeline) {
  RecordingEdit edit;
  edit.trimEnd = 10;
  edit.speedSpans = {speedSpan(0, 4, 2)};
  recording.writeEdit(edit);
  PreviewModel& editor = loaded();
  EXPECT_EQ(item().forwardEnd, (media::MediaTime{4800, 600}));
  RecordingEdit whole = editor.edit();
  whole.trimEnd.reset();
  editor.applyLive(whole);
  EXPECT_EQ(item().forwardEnd, std::nullopt);
}

TEST_F(PlaybackTest, TheEndOfPlaybackLoopsOnlyWhenLoopingIsOn) {
  RecordingEdit edit;
  edit.trimStart = 3;
  recording.writeEdit(edit);
  PreviewModel& editor = loaded();
  editor.togglePlay();
  player().pause();
  editor.seek(20);
  finishSeeks();
  item().reachEnd();
  EXPECT_FALSE(editor.isPlaying());
  EXPECT_EQ(editor.currentTime(), 20);

  editor.setLooping(true);
  EXPECT_TRUE(defaults.boolean("editorLoops"));
  player().play();
  const std::size_t seeks = player().seeks.size();
  item().reachEnd();
  ASSERT_EQ(player().seeks.size(), seeks + 1);
  EXPECT_EQ(player().seeks.back().time, playerTime(3));
  EXPECT_FALSE(player().seeks.back().hasCompletion);
  EXPECT_EQ(editor.currentTime(), 3);
  EXPECT_TRUE(editor.isPlaying());
  EXPECT_FALSE(editor.isSeeking());

  // A new model reads the setting back.
  model.reset();
  EXPECT_TRUE(makeModel().isLooping());
}

TEST_F(PlaybackTest, StopReleasesThePlayerAndItsObserversAndMayRepeat) {
  PreviewModel& editor = loaded();
  const std::shared_ptr<PreviewItem> kept = player().currentItem();
  editor.seek(4);  // left in flight
  editor.stop();
  editor.stop();
  EXPECT_EQ(editor.player(), nullptr);
  EXPECT_TRUE(static_cast<FakePreviewItem&>(*kept).endObservers.empty());
  EXPECT_FALSE(editor.isSeeking());
  settle();
  // The edit and plan stay until the model goes.
  EXPECT_NE(editor.box(), nullptr);
}

TEST_F(PlaybackTest, StepPausesAndMovesThePlayhead) {
  PreviewModel& editor = loaded();
  editor.togglePlay();
  player().tick(playerTime(0));
  editor.step(1.0 / 60);
  EXPECT_FALSE(editor.isPlaying());
  EXPECT_DOUBLE_EQ(editor.currentTime(), 1.0 / 60);
  finishSeeks();
  editor.step(-5);
  EXPECT_EQ(editor.currentTime(), 0);
}

}  // namespace
}  // namespace brimlet::editor_testing
