// The editor model driving the application's own player over a generated take.

#include <gtest/gtest.h>

#include <QUndoStack>
#include "base/work_pools.h"

#include "editor/media_preview_factory.h"
#include "editor/preview_model.h"
#include "media/audio_output.h"
#include "platform/defaults.h"
#include "preview_test_support.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using editor_testing::PreviewTake;
using editor_testing::waitUntil;

class PreviewModelMediaTest : public ::testing::Test {
 protected:
  PreviewModelMediaTest() : defaults_(dir_ / "defaults.json") {}

  ~PreviewModelMediaTest() override {
    model_.reset();
    workPool(WorkPoolName::preview).waitForDone();
    QCoreApplication::processEvents();
  }

  // A 10 s take at 10 frames a second whose frames read back as their numbers.
  PreviewModel& load() {
    PreviewTake take;
    take.screen = fixtures::FixtureVideo{320, 180, 10, 100};
    bundle_ = editor_testing::writePreviewTake(dir_ / "take.brimlet", take);
    RecordingEdit edit;
    FrameStyle frame;
    frame.fill = FrameStyle::Fill::none();
    edit.frame = frame;
    CursorStyle cursor;
    cursor.hidden = true;
    edit.cursor = cursor;
    edit.zooms = std::vector<ZoomSegment>();
    platform::writeFileAtomically(bundle_.editFile(), RecordingEdit::encodeJSON(edit));

    auto sink = std::make_shared<CallbackFrameSink>(
        [this](const PreviewFrame& shown) {
          ++frames_;
          lastFrame_ = fixtures::readFrameNumber(shown.image).value_or(-1);
        },
        QSize(640, 360));
    PreviewModelServices services;
    services.factory = std::make_shared<MediaPreviewFactory>(
        sink, [] { return std::make_unique<media::NullAudioOutput>(); },
        MediaPreviewPlayer::Options{2});
    services.defaults = &defaults_;
    model_ = std::make_unique<PreviewModel>(bundle_.folder, std::move(services));
    model_->setUndoStack(&undoStack_);
    model_->load();
    EXPECT_TRUE(waitUntil([&] { return !model_->isLoading(); }));
    return *model_;
  }

  // Seeks and waits until the frame at `t` shows.
  std::optional<int> seekAndRead(double t) {
    lastFrame_.reset();
    model_->seek(t);
    EXPECT_TRUE(waitUntil([&] { return !model_->isSeeking() && lastFrame_.has_value(); }, 10))
        << "seek to " << t << " seeking " << model_->isSeeking() << " frames " << frames_;
    return lastFrame_;
  }

  testing::TempDir dir_;
  platform::JsonFileDefaults defaults_;
  RecordingBundle bundle_;
  QUndoStack undoStack_;
  std::unique_ptr<PreviewModel> model_;
  // The number of the frame shown last; -1 when it does not read.
  std::optional<int> lastFrame_;
  int frames_ = 0;
};

TEST_F(PreviewModelMediaTest, SeeksPlaybackAndACutThroughTheRealPlayer) {
  PreviewModel& editor = load();
  ASSERT_NE(editor.player(), nullptr) << editor.errorMessage().value_or("");
  EXPECT_EQ(editor.duration(), 10);
  EXPECT_EQ(seekAndRead(4), 40);

  // A cut from 1 s to 3 s rebuilds the preview: source 5 s is output 3 s.
  RecordingEdit cut = editor.edit();
  cut.speedSpans = {makeSpan<SpeedSpan>(1, 3)};
  const PreviewItem* before = editor.player()->currentItem().get();
  editor.commit(cut);
  ASSERT_TRUE(waitUntil([&] { return editor.player()->currentItem().get() != before; }));
  // The playhead stays where it was: the new item's first time report (0)
  // does not carry it back to the start.
  QCoreApplication::processEvents();
  EXPECT_EQ(editor.currentTime(), 4);
  EXPECT_EQ(editor.playerMap().outputTime(5), 3);
  EXPECT_EQ(seekAndRead(5), 50);

  editor.togglePlay();
  EXPECT_TRUE(waitUntil([&] { return editor.currentTime() > 5.5; }));
  EXPECT_TRUE(editor.isPlaying());
  editor.togglePlay();
  EXPECT_FALSE(editor.isPlaying());

  editor.undo();
  ASSERT_TRUE(waitUntil([&] { return editor.playerMap().outputTime(5) == 5; }));
  editor.stop();
  EXPECT_EQ(editor.player(), nullptr);
}

}  // namespace
}  // namespace brimlet
