#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <filesystem>
#include <functional>
#include <string>

#include "editor_test_support.h"
#include "platform/regular_file.h"

namespace brimlet::editor_testing {
namespace {

using CommitTest = EditorModelTest;

FrameStyle::Fill colorFill(const RecordingEdit&, const RGBColor& color) {
  return FrameStyle::Fill::color(color);
}

// Puts a folder where edit.json goes, so that it can be neither read nor replaced.
void blockEditFile(const RecordingBundle& bundle) {
  std::filesystem::remove(bundle.editFile());
  std::filesystem::create_directories(bundle.editFile() / "inside");
}

TEST_F(CommitTest, AnEqualEditWritesNothing) {
  PreviewModel& editor = loaded();
  editor.commit(editor.edit());
  EXPECT_FALSE(std::filesystem::exists(recording.bundle.editFile()));
  EXPECT_FALSE(editor.knownEditData());
  EXPECT_EQ(undoStack.count(), 0);
}

TEST_F(CommitTest, ACommitWritesAndUndoAndRedoWriteAgain) {
  PreviewModel& editor = loaded();
  RecordingEdit edit = editor.edit();
  edit.trimStart = 2;
  editor.commit(edit);
  EXPECT_EQ(editOnDisk(), edit);
  EXPECT_EQ(editor.knownEditData(), testing::readFile(recording.bundle.editFile()));
  EXPECT_EQ(undoStack.count(), 1);
  editor.undo();
  EXPECT_EQ(editor.edit(), RecordingEdit());
  EXPECT_EQ(editOnDisk(), RecordingEdit());
  editor.redo();
  EXPECT_EQ(editor.edit(), edit);
  EXPECT_EQ(editOnDisk(), edit);
}

TEST_F(CommitTest, AFailedWriteIsReportedAndStillUndoable) {
  PreviewModel& editor = loaded();
  blockEditFile(recording.bundle);
  RecordingEdit edit = editor.edit();
  edit.trimEnd = 12;
  editor.commit(edit);
  waitForSaves();
  ASSERT_TRUE(editor.editError());
  EXPECT_EQ(editor.editError()->rfind("The edit could not be saved: ", 0), 0u)
      << *editor.editError();
  EXPECT_EQ(editor.edit(), edit);
  EXPECT_EQ(undoStack.count(), 1);
  // A later successful commit clears it.
  std::filesystem::remove_all(recording.bundle.editFile());
  edit.trimEnd = 11;
  editor.commit(edit);
  waitForSaves();
  EXPECT_FALSE(editor.editError());
}

TEST_F(CommitTest, ADragOfFortyStepsIsOneWriteAndOneUndoStep) {
  RecordingEdit start;
  KeySpan block = makeSpan<KeySpan>(2, 4);
  start.keySpans = {block};
  recording.writeEdit(start);
  PreviewModel& editor = loaded();
  const std::string before = testing::readFile(recording.bundle.editFile());
  for (int i = 1; i <= 40; ++i) {
    // Every step describes the whole move since the drag began.
    editor.changeKeySpansLive(
        [&](std::vector<KeySpan>& spans) { moveSpan(spans, block.id, 2 + i * 0.1, 20); });
  }
  EXPECT_DOUBLE_EQ(editor.keySpans().front().start, 6);
  EXPECT_EQ(testing::readFile(recording.bundle.editFile()), before);
  editor.endInteraction();
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_DOUBLE_EQ(editOnDisk()->keySpans->front().start, 6);
  editor.undo();
  EXPECT_DOUBLE_EQ(editOnDisk()->keySpans->front().start, 2);
  EXPECT_DOUBLE_EQ(editor.keySpans().front().start, 2);
}

TEST_F(CommitTest, ARunOfColourChangesIsCommittedOnceAfterTheLast) {
  PreviewModel& editor = loaded();
  QElapsedTimer sinceLast;
  qint64 longestGap = 0;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) {
      spin(100);
      longestGap = std::max(longestGap, sinceLast.elapsed());
    }
    editor.changeFrameColor(colorFill, 0.1 * i, 0.2, 0.3);
    sinceLast.start();
  }
  if (longestGap >= PreviewModel::colorCommitDelayMs) {
    GTEST_SKIP() << "the machine stalled for " << longestGap << " ms between two changes";
  }
  EXPECT_FALSE(std::filesystem::exists(recording.bundle.editFile()));
  waitUntil([&] { return std::filesystem::exists(recording.bundle.editFile()); });
  EXPECT_GE(sinceLast.elapsed(), PreviewModel::colorCommitDelayMs - 5);
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_EQ(editor.edit().frame->fill, FrameStyle::Fill::color(RGBColor(0.1 * 4, 0.2, 0.3)));
  EXPECT_EQ(editOnDisk()->frame->fill.kind(), FrameStyle::Fill::Kind::color);
  editor.undo();
  EXPECT_FALSE(editor.edit().frame);
}

TEST_F(CommitTest, AnotherInteractionFirstCommitsAPendingColour) {
  PreviewModel& editor = loaded();
  editor.setSelectedZoomID(std::nullopt);
  editor.changeFrameColor(colorFill, 1, 0, 0);
  // A webcam slider begins at once: it starts from the coloured edit, not from before it.
  editor.setWebcamSize(false, 0.3);
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_TRUE(editOnDisk()->frame);
  // The colour's timer does not end the slider's drag.
  spin(PreviewModel::colorCommitDelayMs + 200);
  EXPECT_TRUE(editor.isInteracting());
  EXPECT_FALSE(editOnDisk()->webcam);
  editor.endInteraction();
  EXPECT_EQ(undoStack.count(), 2);
  EXPECT_TRUE(editOnDisk()->frame);
  EXPECT_EQ(editOnDisk()->webcam->size, 0.3);
}

TEST_F(CommitTest, UndoFirstCommitsAPendingColour) {
  PreviewModel& editor = loaded();
  RecordingEdit trimmed = editor.edit();
  trimmed.trimStart = 1;
  editor.commit(trimmed);
  editor.changeFrameColor(colorFill, 0, 1, 0);
  editor.undo();
  EXPECT_EQ(editor.edit(), trimmed);
  EXPECT_EQ(editOnDisk(), trimmed);
  spin(PreviewModel::colorCommitDelayMs + 100);
  EXPECT_EQ(editOnDisk(), trimmed);
  editor.redo();
  EXPECT_TRUE(editOnDisk()->frame);

  // The stack's own undo during a drag drops the unsaved drag instead of committing it later.
  editor.setWebcamSize(false, 0.4);
  undoStack.undo();
  EXPECT_FALSE(editor.isInteracting());
  EXPECT_EQ(editor.edit(), trimmed);
  editor.endInteraction();
  EXPECT_EQ(editOnDisk(), trimmed);
}

TEST_F(CommitTest, StoppingSavesAPendingColour) {
  PreviewModel& editor = loaded();
  editor.changeKeysColor(
      [](KeystrokeStyle& keys, const RGBColor&) { keys.textColor = RGBColor(1, 0, 0); }, 1, 0, 0);
  editor.stop();
  ASSERT_TRUE(editOnDisk());
  EXPECT_EQ(editOnDisk()->keys->textColor, RGBColor(1, 0, 0));
}

TEST_F(CommitTest, TheReloadTakesOverOutsideChanges) {
  PreviewModel& editor = loaded();
  QSignalSpy errors(&editor, &PreviewModel::editErrorChanged);
  editor.reloadEditIfChanged();
  EXPECT_EQ(undoStack.count(), 0);

  RecordingEdit outside;
  outside.zoomAmount = 2.5;
  recording.writeEdit(outside);
  editor.reloadEditIfChanged();
  EXPECT_EQ(editor.edit(), outside);
  EXPECT_EQ(undoStack.count(), 1);
  editor.reloadEditIfChanged();
  EXPECT_EQ(undoStack.count(), 1);

  testing::writeFile(recording.bundle.editFile(), "{ not json");
  editor.reloadEditIfChanged();
  editor.reloadEditIfChanged();
  EXPECT_EQ(errors.count(), 1);
  EXPECT_EQ(editor.editError()->rfind("edit.json cannot be read: ", 0), 0u);
  EXPECT_EQ(editor.edit(), outside);

  recording.writeEdit(outside);
  editor.reloadEditIfChanged();
  EXPECT_FALSE(editor.editError());

  std::filesystem::remove(recording.bundle.editFile());
  editor.reloadEditIfChanged();
  EXPECT_EQ(editor.edit(), RecordingEdit());
  EXPECT_FALSE(std::filesystem::exists(recording.bundle.editFile()));
  // Undo brings the agent's edit back and writes it.
  editor.undo();
  EXPECT_EQ(editor.edit(), outside);
  EXPECT_EQ(editOnDisk(), outside);
}

TEST_F(CommitTest, AFileThatCannotBeReadKeepsTheShownEdit) {
  RecordingEdit edit;
  edit.trimStart = 1;
  recording.writeEdit(edit);
  PreviewModel& editor = loaded();
  blockEditFile(recording.bundle);
  editor.reloadEditIfChanged();
  EXPECT_EQ(editor.edit(), edit);
  ASSERT_TRUE(editor.editError());
  EXPECT_EQ(editor.editError()->rfind("edit.json cannot be read: ", 0), 0u);

  // Nor does a load show the empty edit in its place.
  model.reset();
  EXPECT_EQ(loaded().player(), nullptr);
  EXPECT_TRUE(model->errorMessage());
}

// A file of a newer version holds what this build cannot write back: while it is there the
// editor shows why and changes nothing, whether the reload sees it first or a commit does.
TEST_F(CommitTest, AnEditOfANewerVersionIsLeftAsItIs) {
  const std::string newer = R"({"version": 2, "trimStart": 1, "laterKey": {"a": [1]}})";
  for (const bool pollFirst : {true, false}) {
    SCOPED_TRACE(pollFirst ? "seen by the poll" : "seen by the commit");
    std::filesystem::remove(recording.bundle.editFile());
    model.reset();
    PreviewModel& editor = loaded();
    QSignalSpy readOnly(&editor, &PreviewModel::editReadOnlyChanged);
    RecordingEdit mine = editor.edit();
    mine.trimEnd = 8;
    editor.commit(mine);
    waitForSaves();
    testing::writeFile(recording.bundle.editFile(), newer);
    if (pollFirst) editor.reloadEditIfChanged();

    RecordingEdit more = editor.edit();
    more.zoomAmount = 2;
    editor.commit(more);
    editor.changeKeysColor(
        [](KeystrokeStyle& keys, const RGBColor&) { keys.textColor = RGBColor(1, 0, 0); }, 1, 0, 0);
    editor.endInteraction();
    editor.undo();
    EXPECT_EQ(testing::readFile(recording.bundle.editFile()), newer);
    EXPECT_TRUE(editor.isEditReadOnly());
    EXPECT_EQ(readOnly.count(), 1);
    EXPECT_EQ(editor.editError(), "edit.json has version 2, which needs a newer Brimlet.");
    EXPECT_EQ(editor.edit(), mine);

    // Once the file reads again, changes are saved again.
    recording.writeEdit(mine);
    editor.reloadEditIfChanged();
    EXPECT_FALSE(editor.isEditReadOnly());
    EXPECT_FALSE(editor.editError());
    editor.commit(more);
    EXPECT_EQ(editOnDisk(), more);
  }
}

// Whatever takes edit.json's place, the editor neither waits on it nor reads past its limit, and
// says what is wrong with it.
TEST_F(CommitTest, AnEditFileThatIsNoRegularFileOrTooLargeIsRefusedWithItsReason) {
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> put;
    const char* message;
  } cases[] = {
      {"named pipe",
       [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       "edit.json cannot be read: not a regular file"},
      {"link to /dev/zero",
       [](const std::filesystem::path& file) {
         std::filesystem::create_symlink("/dev/zero", file);
       },
       "edit.json cannot be read: not a regular file"},
      {"over the limit",
       [](const std::filesystem::path& file) {
         // Spaces are valid JSON around a value: only the size is wrong.
         testing::writeFile(file,
                            "{}" + std::string(platform::RecordingFileLimits::editJson + 1, ' '));
       },
       "edit.json cannot be read: larger than 8 MB"},
  };
  RecordingEdit shown;
  shown.trimStart = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording.writeEdit(shown);
    PreviewModel& editor = loaded();
    std::filesystem::remove(recording.bundle.editFile());
    c.put(recording.bundle.editFile());
    editor.reloadEditIfChanged();
    EXPECT_EQ(editor.edit(), shown);
    EXPECT_EQ(editor.editError(), c.message);

    // A load shows the message instead of an edit.
    model.reset();
    EXPECT_EQ(loaded().player(), nullptr);
    EXPECT_EQ(model->errorMessage(), c.message);
    model.reset();
    std::filesystem::remove(recording.bundle.editFile());
  }
}

TEST_F(CommitTest, ACommitKeepsAnOutsideChangeItDoesNotTouch) {
  RecordingEdit start;
  start.trimStart = 1;
  recording.writeEdit(start);
  PreviewModel& editor = loaded();
  // An agent changes the file between two polls.
  RecordingEdit agent = start;
  agent.zoomAmount = 2.5;
  agent.trimEnd = 12;
  recording.writeEdit(agent);

  RecordingEdit mine = editor.edit();
  mine.trimEnd = 15;
  mine.format = OutputFormat::square;
  editor.commit(mine);
  RecordingEdit expected = mine;
  expected.zoomAmount = 2.5;
  EXPECT_EQ(editOnDisk(), expected);
  EXPECT_EQ(editor.edit(), expected);
  EXPECT_EQ(undoStack.count(), 2);
  editor.undo();
  EXPECT_EQ(editor.edit(), agent);
  editor.undo();
  EXPECT_EQ(editor.edit(), start);
  EXPECT_EQ(editOnDisk(), start);
}

TEST_F(CommitTest, CutsRebuildThePreviewOnceAfterTheDrag) {
  AudioMixer mixer;
  mixer.trackIDs[AudioTrack::Kind::system] = 1;
  factory->mixer = mixer;
  PreviewModel& editor = loaded();
  EXPECT_EQ(editor.audioKinds(), std::vector<AudioTrack::Kind>{AudioTrack::Kind::system});
  editor.togglePlay();
  const int mixes = item().audioMixCount;
  for (double end : {6.0, 7.0, 8.0}) {
    editor.changeSpeedSpansLive(
        [&](std::vector<SpeedSpan>& spans) { spans = {speedSpan(5, end, 0)}; });
  }
  settle();
  EXPECT_EQ(factory->builtEdits.size(), 1u);
  // The old composition's sound keeps its old curves until it is rebuilt.
  EXPECT_EQ(item().audioMixCount, mixes);
  EXPECT_EQ(player().replacedItems, 0);

  editor.endInteraction();
  waitUntil([&] { return player().replacedItems == 1; });
  settle();
  ASSERT_EQ(factory->builtEdits.size(), 2u);
  EXPECT_EQ(factory->builtEdits.back().speedSpans->front().end, 8);
  EXPECT_EQ(editor.playerMap().outputTime(10), 7);
  EXPECT_TRUE(item().audioMix);
  EXPECT_TRUE(editor.isPlaying());
  EXPECT_EQ(item().endObservers.size(), 1u);

  // A volume change is heard at once, without a rebuild.
  const int before = item().audioMixCount;
  RecordingEdit louder = editor.edit();
  louder.systemVolume = 0.5;
  editor.commit(louder);
  settle();
  EXPECT_EQ(item().audioMixCount, before + 1);
  EXPECT_EQ(factory->builtEdits.size(), 2u);
}

TEST_F(CommitTest, AFailedRebuildIsShown) {
  PreviewModel& editor = loaded();
  factory->failure = "The recording has no video track.";
  RecordingEdit edit = editor.edit();
  edit.speedSpans = {speedSpan(1, 2, 0)};
  editor.commit(edit);
  settle();
  EXPECT_EQ(editor.errorMessage(), "The recording has no video track.");
  EXPECT_NE(editor.player(), nullptr);
}

TEST_F(CommitTest, TheRenderPlanAndFrameSizeFollowTheEdit) {
  PreviewModel& editor = loaded();
  RecordingEdit gif = editor.edit();
  gif.format = OutputFormat::gif;
  editor.commit(gif);
  waitUntil([&] { return editor.box()->plan()->edit() == gif; });
  // The item's composition follows the plan in later work of its own, as
  // many turns later as the machine's load makes it.
  const PreviewVideoComposition small{800, 450, {1, 20}};
  waitUntil([&] { return item().video == small; });
  EXPECT_EQ(item().video, small);
  editor.undo();
  waitUntil([&] { return editor.box()->plan()->edit() == RecordingEdit(); });
  const PreviewVideoComposition full{1920, 1080, {1, 60}};
  waitUntil([&] { return item().video == full; });
  EXPECT_EQ(item().video, full);
}

TEST_F(CommitTest, SelectionsOfBlocksThatAreGoneAreDropped) {
  RecordingEdit edit;
  edit.zooms = {zoom(1, 3)};
  edit.speedSpans = {speedSpan(5, 6, 0)};
  recording.writeEdit(edit);
  PreviewModel& editor = loaded();
  editor.setSelectedZoomID(editor.edit().zooms->front().id);
  RecordingEdit none = editor.edit();
  none.zooms = std::vector<ZoomSegment>{};
  editor.applyLive(none);
  EXPECT_FALSE(editor.selectedZoomID());
  editor.setSelectedSpeedSpanID(editor.edit().speedSpans->front().id);
  none.speedSpans.reset();
  editor.applyLive(none);
  EXPECT_TRUE(editor.selectedSpeedSpanID());
}

}  // namespace
}  // namespace brimlet::editor_testing
