#include <gtest/gtest.h>

#include "editor_test_support.h"
#include "render/frame_layout.h"
#include "render/render_settings.h"

namespace brimlet::editor_testing {
namespace {

using compositor_testing::mouse;
using compositor_testing::moveTo;

class LanesTest : public EditorModelTest {
 protected:
  LanesTest() : EditorModelTest(60) {}
};

// Clicks at 5 s and 30 s give the take automatic zooms.
class ZoomLaneTest : public EditorModelTest {
 protected:
  ZoomLaneTest()
      : EditorModelTest(60, {moveTo(0, 50, 50), mouse(5, InputEvent::Kind::mouseDown, 100, 100),
                             mouse(5.1, InputEvent::Kind::mouseUp, 100, 100),
                             mouse(30, InputEvent::Kind::mouseDown, 300, 200),
                             mouse(30.1, InputEvent::Kind::mouseUp, 300, 200)}) {}
};

TEST_F(LanesTest, OneBlockIsSelectedAtATimeAndDecidesTheLane) {
  PreviewModel& editor = loaded();
  const QUuid a = QUuid::createUuid();
  const QUuid b = QUuid::createUuid();
  editor.setSelectedZoomID(a);
  editor.setSelectedSpanID(b);
  EXPECT_FALSE(editor.selectedZoomID());
  EXPECT_EQ(editor.selectedLane(), PreviewLane::webcam());
  editor.setSelectedAudio(PreviewAudioSelection{AudioTrack::Kind::microphone, a});
  EXPECT_FALSE(editor.selectedSpanID());
  EXPECT_EQ(editor.selectedLane(), PreviewLane::audio(AudioTrack::Kind::microphone));
  EXPECT_NE(editor.selectedLane(), PreviewLane::audio(AudioTrack::Kind::system));

  editor.setSelectedZoomID(a);
  editor.setSelectedZoomID(std::nullopt);
  EXPECT_EQ(editor.selectedLane(), PreviewLane::zooms());
  editor.setSelectedKeySpanID(b);
  editor.setSelectedLane(PreviewLane::speed());
  editor.setSelectedKeySpanID(b);
  EXPECT_EQ(editor.selectedLane(), PreviewLane::keys());

  editor.deselectAll();
  EXPECT_FALSE(editor.selectedKeySpanID());
  EXPECT_FALSE(editor.selectedLane());
  editor.setSelectedLane(PreviewLane::webcam());
  editor.deleteSelectedBlock();
  EXPECT_EQ(undoStack.count(), 0);
}

TEST_F(LanesTest, TheDefaultBlockKeepsItsFixedIdOnceChanged) {
  PreviewModel& editor = loaded();
  EXPECT_EQ(editor.keySpans().front().id, PreviewModel::defaultSpanID());
  EXPECT_EQ(PreviewModel::defaultSpanID().toString(QUuid::WithoutBraces),
            "00000000-0000-0000-0000-000000000001");
  // The default block covers the take: nothing can be added.
  editor.seek(10);
  editor.addKeySpan();
  EXPECT_FALSE(editor.edit().keySpans);

  editor.splitKeySpan();
  ASSERT_TRUE(editor.edit().keySpans);
  const std::vector<KeySpan> split = *editor.edit().keySpans;
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].id, PreviewModel::defaultSpanID());
  EXPECT_EQ(split[0].end, 10);
  EXPECT_EQ(split[1].end, 60);
  EXPECT_EQ(editor.selectedKeySpanID(), split[1].id);
  editor.deleteKeySpan();
  EXPECT_EQ(editOnDisk()->keySpans->size(), 1u);
  EXPECT_EQ(editOnDisk()->keySpans->front().end, 10);
  EXPECT_EQ(editor.selectedLane(), PreviewLane::keys());

  editor.setSelectedKeySpanID(split[0].id);
  editor.deleteSelectedBlock();
  EXPECT_EQ(editOnDisk()->keySpans, std::vector<KeySpan>{});
}

TEST_F(LanesTest, DeletingTheDefaultWebcamBlockLeavesAnEmptyLane) {
  PreviewModel& editor = loaded();
  editor.setSelectedSpanID(PreviewModel::defaultSpanID());
  editor.deleteWebcamSpan();
  EXPECT_EQ(editor.edit().webcamSpans, std::vector<WebcamSpan>{});
  EXPECT_TRUE(editor.webcamSpans().empty());
  editor.seek(5);
  editor.addWebcamSpan();
  ASSERT_EQ(editor.webcamSpans().size(), 1u);
  EXPECT_EQ(editor.webcamSpans()[0].start, 5);
  EXPECT_EQ(editor.webcamSpans()[0].end, 7);
  EXPECT_EQ(editor.selectedSpanID(), editor.webcamSpans()[0].id);
}

TEST_F(LanesTest, AWholeTakeBlockWithoutOverridesIsStoredAsAbsent) {
  WebcamSpan almost = makeSpan<WebcamSpan>(0.0005, 60 - 0.0005);
  EXPECT_FALSE(PreviewModel::webcamSpansOrNil({almost}, 60));
  almost.size = 0.3;
  EXPECT_TRUE(PreviewModel::webcamSpansOrNil({almost}, 60));
  EXPECT_TRUE(PreviewModel::webcamSpansOrNil({makeSpan<WebcamSpan>(0.01, 60)}, 60));
  EXPECT_EQ(PreviewModel::webcamSpansOrNil({}, 60), std::vector<WebcamSpan>{});
  AudioSpan loud = makeSpan<AudioSpan>(0, 60);
  EXPECT_FALSE(PreviewModel::audioSpansOrNil({loud}, 60));
  loud.volume = 0.5;
  EXPECT_TRUE(PreviewModel::audioSpansOrNil({loud}, 60));
  EXPECT_FALSE(PreviewModel::keySpansOrNil({makeSpan<KeySpan>(0.001, 59.999)}, 60));
}

TEST_F(LanesTest, AVolumeOnTheDefaultAudioBlockIsStoredUnderItsTrack) {
  PreviewModel& editor = loaded();
  const PreviewAudioSelection selection{AudioTrack::Kind::system, PreviewModel::defaultSpanID()};
  editor.setSelectedAudio(selection);
  for (double volume : {0.9, 0.7, 0.4}) {
    editor.changeAudioSpansLive(AudioTrack::Kind::system, [&](std::vector<AudioSpan>& spans) {
      PreviewModel::setSelectedAudioVolumeInSpans(spans, selection, volume);
    });
  }
  editor.endInteraction();
  EXPECT_EQ(undoStack.count(), 1);
  const std::optional<std::vector<AudioSpan>> stored =
      editOnDisk()->audioSpansForKind(AudioTrack::Kind::system);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_EQ(stored->front().id, PreviewModel::defaultSpanID());
  EXPECT_EQ(stored->front().volume, 0.4);
  EXPECT_EQ(editor.selectedAudioSpan()->volume, 0.4);

  editor.resetAudioSpanVolume();
  EXPECT_FALSE(editOnDisk()->audioSpans);
  // Resetting again changes nothing and adds no step.
  editor.resetAudioSpanVolume();
  EXPECT_EQ(undoStack.count(), 2);
}

TEST_F(LanesTest, DeletingAnAudioBlockUsesItsOwnTrack) {
  PreviewModel& editor = loaded();
  editor.seek(20);
  editor.splitAudioSpan(AudioTrack::Kind::microphone);
  const QUuid right = editor.selectedAudio()->id;
  editor.setSelectedLane(PreviewLane::zooms());
  editor.deleteSelectedBlock();
  EXPECT_FALSE(editor.selectedAudio());
  const std::vector<AudioSpan> left = editor.audioSpans(AudioTrack::Kind::microphone);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0].id, right);
  EXPECT_EQ(editor.audioSpans(AudioTrack::Kind::system).front().end, 60);
}

TEST_F(LanesTest, ALiveChangeStartsAgainFromTheSnapshotEachTime) {
  PreviewModel& editor = loaded();
  editor.setSelectedSpanID(PreviewModel::defaultSpanID());
  editor.deleteWebcamSpan();
  for (int i = 0; i < 3; ++i) {
    editor.changeWebcamSpansLive(
        [](std::vector<WebcamSpan>& spans) { spans.push_back(makeSpan<WebcamSpan>(1, 3)); });
  }
  EXPECT_EQ(editor.webcamSpans().size(), 1u);
  EXPECT_TRUE(editor.isInteracting());
  editor.endInteraction();
  EXPECT_FALSE(editor.isInteracting());
  EXPECT_EQ(undoStack.count(), 2);
}

TEST_F(LanesTest, TheKeystrokeSwitch) {
  PreviewModel& editor = loaded();
  editor.setKeysShown(false);
  EXPECT_FALSE(editor.edit().keys);
  EXPECT_EQ(undoStack.count(), 0);
  editor.setKeysShown(true);
  EXPECT_EQ(editOnDisk()->keys, KeystrokeStyle());
  editor.setKeysShown(false);
  EXPECT_TRUE(editOnDisk()->keys->hidden);
}

TEST_F(ZoomLaneTest, TheFirstZoomChangeStoresTheAutomaticZooms) {
  PreviewModel& editor = loaded();
  const std::vector<ZoomSegment> automatic = editor.automaticZooms();
  ASSERT_FALSE(automatic.empty());
  EXPECT_EQ(editor.zoomsInEffect(), automatic);
  editor.seek(20);
  editor.addZoom();
  ASSERT_TRUE(editOnDisk()->zooms);
  const std::vector<ZoomSegment> stored = *editOnDisk()->zooms;
  ASSERT_EQ(stored.size(), automatic.size() + 1);
  for (std::size_t i = 1; i < stored.size(); ++i) EXPECT_LE(stored[i - 1].start, stored[i].start);
  for (const ZoomSegment& zoom : automatic) {
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                            [&](const ZoomSegment& s) { return s.id == zoom.id; }));
  }
  ASSERT_TRUE(editor.selectedZoom());
  EXPECT_EQ(editor.selectedZoom()->start, 20);
  EXPECT_EQ(editor.selectedZoom()->end, 22);
  EXPECT_TRUE(editor.selectedZoom()->followsCursor);

  // Deleting every zoom leaves an empty list, not the automatic zooms.
  for (const ZoomSegment& zoom : stored) {
    editor.setSelectedZoomID(zoom.id);
    editor.deleteZoom();
  }
  EXPECT_EQ(editOnDisk()->zooms, std::vector<ZoomSegment>{});
  EXPECT_TRUE(editor.zoomsInEffect().empty());
}

TEST_F(ZoomLaneTest, TheAmountSliderCommitsOnceOnRelease) {
  PreviewModel& editor = loaded();
  const ZoomSegment first = editor.zoomsInEffect().front();
  editor.setSelectedZoomID(first.id);
  for (double amount : {2.2, 2.6, 3.4}) editor.setSelectedZoomAmount(amount);
  EXPECT_FALSE(std::filesystem::exists(recording.bundle.editFile()));
  EXPECT_EQ(editor.selectedZoom()->amount, 3.4);
  editor.endInteraction();
  EXPECT_EQ(undoStack.count(), 1);
  editor.useZoomAmountForAll();
  EXPECT_EQ(editOnDisk()->zoomAmount, 3);
  const RecordingEdit stored = *editOnDisk();
  for (const ZoomSegment& zoom : *stored.zooms) EXPECT_FALSE(zoom.amount);
  editor.undo();
  editor.undo();
  EXPECT_EQ(editOnDisk()->zooms, std::nullopt);
}

TEST_F(ZoomLaneTest, SplittingNeedsHalfASecondOnBothSides) {
  PreviewModel& editor = loaded();
  RecordingEdit edit;
  edit.zooms = {zoom(10, 14)};
  editor.commit(edit);
  editor.seek(10.49);
  EXPECT_FALSE(editor.canSplitZoom());
  editor.splitZoom();
  EXPECT_EQ(editor.edit().zooms->size(), 1u);
  editor.seek(10.5);
  EXPECT_TRUE(editor.canSplitZoom());
  editor.splitZoom();
  ASSERT_EQ(editor.edit().zooms->size(), 2u);
  EXPECT_EQ(editor.selectedZoomID(), editor.edit().zooms->at(1).id);
  EXPECT_EQ(editor.edit().zooms->at(1).focus, edit.zooms->front().focus);
  // Room before the next zoom: 1.2 s gives a short zoom, 0.4 s none.
  editor.seek(8.8);
  editor.addZoom();
  EXPECT_EQ(editor.selectedZoom()->end, 10);
  editor.seek(14.6);
  editor.setSelectedZoomID(std::nullopt);
  editor.commit([&] {
    RecordingEdit more = editor.edit();
    more.zooms->push_back(zoom(15, 16));
    return more;
  }());
  editor.addZoom();
  EXPECT_FALSE(editor.selectedZoomID());
}

TEST_F(LanesTest, ZoomsNeedAPlanAndTheAmountFollowsTheFormat) {
  PreviewModel& unloaded = makeModel();
  unloaded.addZoom();
  EXPECT_FALSE(unloaded.edit().zooms);

  struct Case {
    OutputFormat format;
    double amount;
  };
  PreviewModel& editor = loaded();
  for (const Case c :
       {Case{OutputFormat::wide, 2}, Case{OutputFormat::tall, 1.5}, Case{OutputFormat::square, 1.5},
        Case{OutputFormat::gif, 2}, Case{OutputFormat::appStoreMac, 2},
        Case{OutputFormat::appStoreIPhonePortrait, 1.5},
        Case{OutputFormat::appStoreIPhoneLandscape, 2},
        Case{OutputFormat::appStoreIPadPortrait, 1.5},
        Case{OutputFormat::appStoreIPadLandscape, 1.5}}) {
    RecordingEdit edit = editor.edit();
    edit.format = c.format;
    editor.applyLive(edit);
    EXPECT_EQ(editor.zoomAmount(), c.amount) << rawValue(c.format);
  }
  RecordingEdit tall = editor.edit();
  tall.format = OutputFormat::tall;
  editor.applyLive(tall);
  const QSizeF visible =
      FrameLayout(RenderSettings::forEdit(tall, false, std::nullopt), editor.sourceSize())
          .visibleSize;
  EXPECT_EQ(editor.zoomedVisibleSize(), visible / 1.5);
  tall.zoomAmount = 9;
  editor.applyLive(tall);
  EXPECT_EQ(editor.zoomAmount(), 3);
}

}  // namespace
}  // namespace brimlet::editor_testing
