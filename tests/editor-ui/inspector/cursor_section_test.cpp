// The Cursor section: which rows show for the kind and the switches, the colours shown while
// none is set, what each control stores, and when a change is one undo step.

#include <QCheckBox>
#include <QSlider>
#include <QTest>

#include "editor-ui/inspector/color_well.h"
#include "editor-ui/inspector/cursor_section.h"
#include "editor-ui/inspector/equal_segments.h"
#include "editor-ui/inspector/frame_slider.h"
#include "inspector_test_support.h"

namespace brimlet::inspector_testing {
namespace {

using Kind = CursorStyle::Kind;

void drag(FrameSlider* row, double value) {
  row->slider()->setSliderDown(true);
  row->slider()->setSliderPosition(row->positionFor(value));
  row->slider()->setSliderDown(false);
}

void pressKind(CursorSection& section, Kind kind) {
  QTest::mouseClick(section.kinds()->segment(static_cast<int>(kind)), Qt::LeftButton);
}

class CursorSectionTest : public InspectorTest {
 protected:
  CursorSectionTest() { manualDelays = true; }
};

TEST_F(CursorSectionTest, RowsFollowTheKindAndTheSwitches) {
  makeModel();
  CursorSection section(*model);
  EXPECT_TRUE(section.showSwitch()->isChecked());
  EXPECT_EQ(section.kinds()->selection(), 0);
  EXPECT_EQ(section.size()->valueText(), "1.8×");
  for (QCheckBox* box :
       {section.ripple(), section.highlight(), section.clickSound(), section.hidesWhenIdle()}) {
    EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
  }
  for (QWidget* row :
       {section.colorRow(), section.clickColorRow(), static_cast<QWidget*>(section.volume()),
        static_cast<QWidget*>(section.after())}) {
    EXPECT_TRUE(row->isHidden());
  }

  pressKind(section, Kind::arrow);
  EXPECT_FALSE(section.colorRow()->isHidden());
  pressKind(section, Kind::recorded);
  EXPECT_TRUE(section.colorRow()->isHidden());

  struct Case {
    QCheckBox* box;
    std::vector<QWidget*> rows;
  };
  const std::vector<Case> cases = {
      {section.ripple(), {section.clickColorRow()}},
      {section.highlight(), {section.clickColorRow()}},
      {section.clickSound(), {section.volume()}},
      {section.hidesWhenIdle(), {section.after()}},
  };
  for (const Case& c : cases) {
    QTest::mouseClick(c.box, Qt::LeftButton);
    for (QWidget* row : c.rows) EXPECT_FALSE(row->isHidden()) << c.box->text().toStdString();
    QTest::mouseClick(c.box, Qt::LeftButton);
    for (QWidget* row : c.rows) EXPECT_TRUE(row->isHidden()) << c.box->text().toStdString();
  }
  EXPECT_FALSE(editOnDisk()->cursor.has_value()) << "every switch is back at its default";
}

TEST_F(CursorSectionTest, UnsetColoursAreShownForTheKindAndNeverStored) {
  makeModel();
  CursorSection section(*model);
  const std::vector<std::pair<Kind, const char*>> cases = {
      {Kind::arrow, "#000000"}, {Kind::windowsArrow, "#FFFFFF"}, {Kind::circle, "#FF9F0A"}};
  for (const auto& [kind, hex] : cases) {
    pressKind(section, kind);
    EXPECT_EQ(section.colorWell()->color(), qColorFromRGB(parseHexColor(hex))) << hex;
    EXPECT_FALSE(editOnDisk()->cursor->color.has_value());
  }
  QTest::mouseClick(section.ripple(), Qt::LeftButton);
  EXPECT_EQ(section.clickColorWell()->color(), qColorFromRGB(parseHexColor("#0A84FF")));
  EXPECT_FALSE(editOnDisk()->cursor->clickColor.has_value());
}

TEST_F(CursorSectionTest, ShowOffThenOnLeavesNoStyleAndTwoSteps) {
  makeModel();
  CursorSection section(*model);
  QTest::mouseClick(section.showSwitch(), Qt::LeftButton);
  EXPECT_TRUE(editOnDisk()->cursor->hidden);
  EXPECT_FALSE(section.controls()->isEnabled());
  EXPECT_TRUE(section.showSwitch()->isEnabled());
  EXPECT_FALSE(section.kinds()->isHidden()) << "the values stay shown while off";
  QTest::mouseClick(section.showSwitch(), Qt::LeftButton);
  EXPECT_FALSE(editOnDisk()->cursor.has_value());
  EXPECT_TRUE(section.controls()->isEnabled());
  EXPECT_EQ(undoStack.count(), 2);
}

TEST_F(CursorSectionTest, SlidersStoreTheirValuesAndShowOutOfRangeOnesAtTheEnds) {
  makeModel();
  CursorSection section(*model);
  setEdit([](RecordingEdit& e) {
    CursorStyle style;
    style.scale = 5;
    style.idleDelay = 0.2;
    style.hidesWhenIdle = true;
    e.cursor = style;
  });
  EXPECT_EQ(section.size()->valueText(), "3.0×");
  EXPECT_EQ(section.after()->valueText(), "0.5 s");
  EXPECT_DOUBLE_EQ(model->edit().cursor->scale, 5) << "shown held, stored as it was";

  section.changeIdleDelay(0.75);
  model->endInteraction();
  EXPECT_DOUBLE_EQ(editOnDisk()->cursor->idleDelay, 0.8);
  EXPECT_EQ(section.after()->valueText(), "0.8 s");

  drag(section.size(), 2.0);
  EXPECT_NEAR(editOnDisk()->cursor->scale, 2.0, 0.01);
  EXPECT_EQ(undoStack.count(), 2);
  // Let go where it began: no step.
  drag(section.size(), 2.0);
  EXPECT_EQ(undoStack.count(), 2);
}

TEST_F(CursorSectionTest, APickedColourStaysWhenTheKindChanges) {
  makeModel();
  CursorSection section(*model);
  pressKind(section, Kind::arrow);
  const QColor red = QColor::fromRgbF(1, 0, 0);
  emit section.colorWell()->colorPicked(red);
  // The kind is pressed before the colour's wait is over.
  pressKind(section, Kind::circle);
  ASSERT_TRUE(editOnDisk()->cursor->color.has_value());
  EXPECT_EQ(*editOnDisk()->cursor->color, RGBColor(1, 0, 0));
  EXPECT_EQ(editOnDisk()->cursor->kind, Kind::circle);
  EXPECT_EQ(section.colorWell()->color(), red);
  EXPECT_EQ(undoStack.count(), 3) << "kind, colour and kind are a step each";
  model->undo();
  EXPECT_EQ(model->edit().cursor->kind, Kind::arrow);
  EXPECT_TRUE(model->edit().cursor->color.has_value());
}

TEST_F(CursorSectionTest, ADialogClosedWithoutAPickStoresNothing) {
  makeModel();
  CursorSection section(*model);
  pressKind(section, Kind::arrow);
  section.colorWell()->click();
  ASSERT_NE(section.colorWell()->dialog(), nullptr);
  section.colorWell()->dialog()->reject();
  delays.advance(1000);
  EXPECT_FALSE(model->isInteracting());
  EXPECT_FALSE(editOnDisk()->cursor->color.has_value()) << "the black shown for none stays none";
  EXPECT_EQ(undoStack.count(), 1);
}

TEST_F(CursorSectionTest, ColourChangesCloserThanTheWaitAreOneStep) {
  makeModel();
  CursorSection section(*model);
  pressKind(section, Kind::arrow);
  undoStack.clear();
  const auto pick = [&](float red) {
    emit section.colorWell()->colorPicked(QColor::fromRgbF(red, 0, 0));
  };

  pick(0.2);
  delays.advance(300);
  pick(0.4);
  delays.advance(300);
  EXPECT_TRUE(model->isInteracting()) << "0.3 s after the last change it still waits";
  delays.advance(100);
  EXPECT_FALSE(model->isInteracting());
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_NEAR(editOnDisk()->cursor->color->red, 0.4, 1e-4);

  pick(0.6);
  delays.advance(500);
  pick(0.8);
  delays.advance(500);
  EXPECT_EQ(undoStack.count(), 3);
  model->undo();
  EXPECT_NEAR(model->edit().cursor->color->red, 0.6, 1e-4);
}

TEST_F(CursorSectionTest, ASliderMovedDuringAColourWaitKeepsTheColour) {
  makeModel();
  CursorSection section(*model);
  pressKind(section, Kind::circle);
  undoStack.clear();
  emit section.colorWell()->colorPicked(QColor::fromRgbF(0, 1, 0));
  delays.advance(100);
  drag(section.size(), 2.5);
  delays.advance(1000);
  const CursorStyle stored = *editOnDisk()->cursor;
  EXPECT_EQ(stored.color, std::optional(RGBColor(0, 1, 0)));
  EXPECT_NEAR(stored.scale, 2.5, 0.01);
  EXPECT_EQ(undoStack.count(), 2) << "the colour stays a step of its own";
  model->undo();
  EXPECT_EQ(model->edit().cursor->color, std::optional(RGBColor(0, 1, 0)));
  EXPECT_DOUBLE_EQ(model->edit().cursor->scale, 1.8);
}

}  // namespace
}  // namespace brimlet::inspector_testing
