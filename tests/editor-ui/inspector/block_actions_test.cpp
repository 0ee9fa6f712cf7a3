// The block buttons of each lane: titles from the shortcuts, enabled states from the playhead,
// the blocks and the selection, and the hint of a disabled split button.

#include <QLocale>
#include <QTest>

#include "editor-ui/inspector/block_actions.h"
#include "inspector_test_support.h"
#include "ui/plain_hand_button.h"

namespace brimlet::inspector_testing {
namespace {

class BlockActionsTest : public InspectorTest {
 protected:
  BlockActionsTest() : InspectorTest(10) {}

  void at(double t) {
    model->seek(t);
    auto& player = *factory->player;
    while (!player.pendingCompletions.empty()) {
      player.completeSeek();
      QCoreApplication::processEvents();
    }
    ASSERT_DOUBLE_EQ(model->currentTime(), t);
  }
};

TEST_F(BlockActionsTest, TitlesNameEachLaneAndFollowTheShortcuts) {
  loaded();
  struct Case {
    PreviewLane lane;
    QString name;
    QString add;
    QString split;
    QString remove;
  };
  const std::vector<Case> cases = {
      {PreviewLane::zooms(),
       {},
       "Add Zoom at Playhead (A)",
       "Split Zoom at Playhead (S)",
       "Delete Zoom (Backspace)"},
      {PreviewLane::speed(),
       {},
       "Add Block at Playhead (A)",
       "Split Block at Playhead (S)",
       "Remove Block (Backspace)"},
      {PreviewLane::webcam(),
       {},
       "Add Webcam at Playhead (A)",
       "Split Webcam Block at Playhead (S)",
       "Remove Webcam Block (Backspace)"},
      {PreviewLane::keys(),
       {},
       "Add Keys at Playhead (A)",
       "Split Keys Block at Playhead (S)",
       "Remove Keys Block (Backspace)"},
      {PreviewLane::audio(AudioTrack::Kind::microphone), "Microphone",
       "Add Microphone at Playhead (A)", "Split Microphone Block at Playhead (S)",
       "Remove Microphone Block (Backspace)"},
  };
  for (const Case& c : cases) {
    LaneBlockActions row(*model, c.lane, shortcuts, c.name);
    EXPECT_EQ(row.add()->title(), c.add);
    EXPECT_EQ(row.split()->title(), c.split);
    EXPECT_EQ(row.remove()->title(), c.remove);
  }

  LaneBlockActions zooms(*model, PreviewLane::zooms(), shortcuts);
  KeyCombo combo;
  combo.key = KeyCombo::Key::character("b");
  combo.modifiers.rawValue = KeyCombo::Modifiers::command | KeyCombo::Modifiers::option;
  ASSERT_FALSE(shortcuts.set(combo, EditableShortcut::addBlock).has_value());
  EXPECT_EQ(zooms.add()->title(), "Add Zoom at Playhead (Ctrl+Alt+B)");
}

TEST_F(BlockActionsTest, EnabledStatesFollowThePlayheadAndTheBlocks) {
  loaded();
  const SpeedSpan block = editor_testing::speedSpan(2, 3, 0);
  setEdit([&](RecordingEdit& e) { e.speedSpans = std::vector<SpeedSpan>{block}; });
  LaneBlockActions row(*model, PreviewLane::speed(), shortcuts);
  struct Case {
    double t;
    bool add;
    bool split;
  };
  for (const Case& c : std::vector<Case>{{1.0, true, false},
                                         {2.0, false, false},
                                         {2.4, false, false},
                                         {2.5, false, true},
                                         {2.6, false, false},
                                         {3.0, true, false}}) {
    at(c.t);
    EXPECT_EQ(row.add()->button()->isEnabled(), c.add) << c.t;
    EXPECT_EQ(row.split()->button()->isEnabled(), c.split) << c.t;
  }
  EXPECT_FALSE(row.remove()->button()->isEnabled());
  model->setSelectedSpeedSpanID(block.id);
  EXPECT_TRUE(row.remove()->button()->isEnabled());
}

TEST_F(BlockActionsTest, LanesThatStartWithOneBlockOverTheTake) {
  loaded();
  LaneBlockActions keys(*model, PreviewLane::keys(), shortcuts);
  at(0.2);
  EXPECT_FALSE(keys.add()->button()->isEnabled());
  EXPECT_FALSE(keys.split()->button()->isEnabled());
  at(0.5);
  EXPECT_TRUE(keys.split()->button()->isEnabled());
  at(9.5);
  EXPECT_TRUE(keys.split()->button()->isEnabled());
  at(9.6);
  EXPECT_FALSE(keys.split()->button()->isEnabled());
  EXPECT_FALSE(keys.add()->button()->isEnabled());
}

TEST_F(BlockActionsTest, RemoveFollowsTheSelectedAudioTrackOnly) {
  loaded();
  LaneBlockActions system(*model, PreviewLane::audio(AudioTrack::Kind::system), shortcuts,
                          "System Sound");
  LaneBlockActions microphone(*model, PreviewLane::audio(AudioTrack::Kind::microphone), shortcuts,
                              "Microphone");
  model->setSelectedAudio(
      PreviewAudioSelection{AudioTrack::Kind::microphone, PreviewModel::defaultSpanID()});
  EXPECT_TRUE(microphone.remove()->button()->isEnabled());
  EXPECT_FALSE(system.remove()->button()->isEnabled());
}

TEST_F(BlockActionsTest, ADisabledSplitExplainsItselfUnderItsTitle) {
  loaded();
  LaneBlockActions row(*model, PreviewLane::speed(), shortcuts);
  ASSERT_FALSE(row.split()->button()->isEnabled());
  EXPECT_EQ(splitBlockHint(), "Move the playhead inside a block, at least 0.5 s from its edges.");
  EXPECT_EQ(row.split()->hintText(), "Split Block at Playhead (S)\n" + splitBlockHint());
  EXPECT_EQ(row.split()->button()->accessibleDescription(), splitBlockHint());
  ASSERT_FALSE(row.remove()->button()->isEnabled());
  EXPECT_EQ(row.remove()->hintText(), "Remove Block (Backspace)");
  EXPECT_EQ(row.remove()->button()->accessibleDescription(), "");
  EXPECT_TRUE(row.add()->button()->isEnabled());
  EXPECT_EQ(row.add()->hintText(), "Add Block at Playhead (A)");
}

TEST_F(BlockActionsTest, PressesRunTheLanesOperations) {
  loaded();
  LaneBlockActions row(*model, PreviewLane::speed(), shortcuts);
  at(1);
  QTest::mouseClick(row.add()->button(), Qt::LeftButton);
  ASSERT_TRUE(model->edit().speedSpans.has_value());
  ASSERT_EQ(model->edit().speedSpans->size(), 1u);
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_TRUE(row.remove()->button()->isEnabled()) << "the new block is selected";
  QTest::mouseClick(row.remove()->button(), Qt::LeftButton);
  EXPECT_EQ(undoStack.count(), 2);
  EXPECT_FALSE(model->edit().speedSpans.has_value() && !model->edit().speedSpans->empty());
}

}  // namespace
}  // namespace brimlet::inspector_testing
