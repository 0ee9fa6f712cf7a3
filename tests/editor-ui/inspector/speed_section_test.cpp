// The Cuts and Speed section: the picker and the sound switch of the selected block, the typing
// speed-up and its messages, and the result's length.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "editor-ui/inspector/block_actions.h"
#include "editor-ui/inspector/equal_segments.h"
#include "editor-ui/inspector/speed_section.h"
#include "inspector_test_support.h"
#include "ui/plain_hand_button.h"

namespace brimlet::inspector_testing {
namespace {

using editor_testing::keyDown;
using editor_testing::speedSpan;

class SpeedSectionTest : public InspectorTest {
 protected:
  explicit SpeedSectionTest(double duration = 20, std::vector<InputEvent> events = {})
      : InspectorTest(duration, std::move(events)) {}

  // Stores `block` as the only speed block and selects it.
  void select(const SpeedSpan& block) {
    setEdit([&](RecordingEdit& e) { e.speedSpans = std::vector<SpeedSpan>{block}; });
    model->setSelectedSpeedSpanID(block.id);
  }

  SpeedSpan stored() const { return editOnDisk()->speedSpans->at(0); }
};

TEST_F(SpeedSectionTest, PickerHighlightsTheSpeedInEffectAndCutsLockTheSoundOn) {
  makeModel();
  SpeedSection section(*model, shortcuts);
  struct Case {
    double speed;
    int segment;
    bool soundOn;
    bool soundEnabled;
  };
  const std::vector<Case> cases = {
      {3, -1, true, true}, {20, -1, true, true}, {0.5, -1, true, true}, {-1, 0, true, false},
      {0, 0, true, false}, {2, 1, true, true},   {16, -1, true, true},  {8, 3, true, true},
  };
  for (const Case& c : cases) {
    select(speedSpan(2, 5, c.speed));
    EXPECT_EQ(section.picker()->selection(), c.segment) << c.speed;
    EXPECT_EQ(section.soundSwitch()->isChecked(), c.soundOn) << c.speed;
    EXPECT_EQ(section.soundSwitch()->isEnabled(), c.soundEnabled) << c.speed;
    EXPECT_TRUE(section.note()->isHidden());
  }
  EXPECT_EQ(section.picker()->segment(0)->text(), "Cut");
  EXPECT_EQ(section.picker()->segment(2)->text(), "4×");
  EXPECT_EQ(SpeedSection::speedTitle(2.9), "2×");
}

TEST_F(SpeedSectionTest, SoundSwitchStoresFalseThenNothing) {
  loaded();
  SpeedSection section(*model, shortcuts);
  select(speedSpan(2, 5, 4));
  QTest::mouseClick(section.soundSwitch(), Qt::LeftButton);
  ASSERT_EQ(stored().mutesSound, std::optional(false));
  EXPECT_FALSE(section.soundSwitch()->isChecked());
  EXPECT_EQ(undoStack.count(), 1);
  QTest::mouseClick(section.soundSwitch(), Qt::LeftButton);
  EXPECT_FALSE(stored().mutesSound.has_value());
  EXPECT_TRUE(section.soundSwitch()->isChecked());
  EXPECT_EQ(undoStack.count(), 2);
}

TEST_F(SpeedSectionTest, AnAddedBlockStartsAsASelectedCut) {
  loaded();
  SpeedSection section(*model, shortcuts);
  EXPECT_FALSE(section.note()->isHidden());
  EXPECT_TRUE(section.picker()->isHidden());
  EXPECT_TRUE(section.soundSwitch()->isHidden());
  EXPECT_TRUE(section.typingResultLabel()->isHidden());

  section.blockActions()->add()->button()->click();
  ASSERT_TRUE(model->selectedSpeedSpan().has_value());
  EXPECT_TRUE(section.note()->isHidden());
  EXPECT_EQ(section.picker()->selection(), 0);
  EXPECT_TRUE(section.soundSwitch()->isChecked());
  EXPECT_FALSE(section.soundSwitch()->isEnabled());

  QTest::mouseClick(section.picker()->segment(1), Qt::LeftButton);
  EXPECT_EQ(stored().speed, 2);
  EXPECT_EQ(section.picker()->selection(), 1);
  EXPECT_TRUE(section.soundSwitch()->isEnabled());
}

TEST_F(SpeedSectionTest, ATakeWithoutKeysCannotSpeedUpTyping) {
  loaded();
  SpeedSection section(*model, shortcuts);
  EXPECT_FALSE(section.typingButton()->isEnabled());
  EXPECT_EQ(section.typingHint(), "This take has no key presses (Input Monitoring was off)");
}

TEST_F(SpeedSectionTest, MessagesCountTheAddedBlocks) {
  EXPECT_EQ(SpeedSection::typingResultText(1), "Added 1 block at 4× with the sound off.");
  EXPECT_EQ(SpeedSection::typingResultText(2), "Added 2 blocks at 4× with the sound off.");
  EXPECT_EQ(SpeedSection::typingResultText(0), "No typing of 3 s or more outside existing blocks.");
}

// Presses from 10.0 s, at most 1 s apart, up to 13.0 s; and a shorter run from 15.0 to 17.9 s.
class TypingTest : public SpeedSectionTest {
 protected:
  TypingTest()
      : SpeedSectionTest(20, {keyDown(10.0), keyDown(11.0), keyDown(12.0), keyDown(13.0),
                              keyDown(15.0), keyDown(16.0), keyDown(17.0), keyDown(17.9)}) {}
};

TEST_F(TypingTest, TypingOfThreeSecondsPlaysAtFourTimesOnce) {
  loaded();
  SpeedSection section(*model, shortcuts);
  ASSERT_TRUE(section.typingButton()->isEnabled());
  EXPECT_EQ(section.typingHint(), "Typing that lasts 3 s or more plays at 4× with the sound off");

  QTest::mouseClick(section.typingButton(), Qt::LeftButton);
  const std::vector<SpeedSpan> spans = editOnDisk()->speedSpans.value_or(std::vector<SpeedSpan>{});
  ASSERT_EQ(spans.size(), 1u) << "the run up to 17.9 s is too short";
  EXPECT_NEAR(spans[0].start, 10.3, 1e-9);
  EXPECT_NEAR(spans[0].end, 12.8, 1e-9);
  EXPECT_EQ(spans[0].speed, 4);
  EXPECT_EQ(spans[0].mutesSound, std::optional(true));
  EXPECT_EQ(section.typingResultLabel()->text(), "Added 1 block at 4× with the sound off.");
  EXPECT_FALSE(section.typingResultLabel()->isHidden());
  EXPECT_EQ(undoStack.count(), 1);

  QTest::mouseClick(section.typingButton(), Qt::LeftButton);
  EXPECT_EQ(section.typingResultLabel()->text(),
            "No typing of 3 s or more outside existing blocks.");
  EXPECT_EQ(undoStack.count(), 1) << "nothing found changes nothing";
}

class LongTakeTest : public SpeedSectionTest {
 protected:
  LongTakeTest() : SpeedSectionTest(60) {}
};

TEST_F(LongTakeTest, ResultLengthLeavesOutCutsAndShortensSpeedUps) {
  loaded();
  SpeedSection section(*model, shortcuts);
  EXPECT_EQ(section.lengthLabel()->text(), "Result: 1:00.0 long");
  setEdit([](RecordingEdit& e) {
    e.speedSpans = std::vector<SpeedSpan>{speedSpan(5, 15, 0), speedSpan(30, 38, 4)};
  });
  EXPECT_EQ(section.lengthLabel()->text(), "Result: 0:44.0 long");
}

}  // namespace
}  // namespace brimlet::inspector_testing
