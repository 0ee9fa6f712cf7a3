// The Webcam section: the shared switch, the look of all blocks or of the selected one, and
// the webcam lane's buttons.

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include "editor-ui/inspector/block_actions.h"
#include "editor-ui/inspector/corner_picker.h"
#include "editor-ui/inspector/equal_segments.h"
#include "editor-ui/inspector/frame_slider.h"
#include "editor-ui/inspector/webcam_section.h"
#include "inspector_test_support.h"
#include "ui/plain_hand_button.h"

namespace brimlet::inspector_testing {
namespace {

using Corner = WebcamStyle::Corner;
using Shape = WebcamStyle::Shape;

void drag(FrameSlider* row, double value) {
  row->slider()->setSliderDown(true);
  row->slider()->setSliderPosition(row->positionFor(value));
  row->slider()->setSliderDown(false);
}

class WebcamSectionTest : public InspectorTest {
 protected:
  WebcamSectionTest() : InspectorTest(10) {}

  void at(double t) {
    model->seek(t);
    auto& player = *factory->player;
    while (!player.pendingCompletions.empty()) {
      player.completeSeek();
      QCoreApplication::processEvents();
    }
  }
};

TEST_F(WebcamSectionTest, AnUneditedTakeShowsTheDefaultLook) {
  loaded();
  at(5);
  WebcamSection section(*model, shortcuts);
  EXPECT_TRUE(section.showSwitch()->isChecked());
  EXPECT_EQ(section.heading()->text(), "Look of all webcam blocks");
  EXPECT_EQ(section.shapes()->selection(), 0);
  EXPECT_EQ(section.shapes()->segment(2)->text(), "Square");
  EXPECT_EQ(section.corners()->selection(), Corner::bottomRight);
  EXPECT_EQ(section.size()->valueText(), "25%");
  EXPECT_TRUE(section.radius()->isHidden());
  EXPECT_FALSE(section.blockActions()->add()->button()->isEnabled());
  EXPECT_TRUE(section.blockActions()->split()->button()->isEnabled());
  EXPECT_FALSE(section.blockActions()->remove()->button()->isEnabled());
  EXPECT_TRUE(section.useForAll()->isHidden());
  EXPECT_TRUE(section.reset()->isHidden());
}

TEST_F(WebcamSectionTest, SquareShowsItsRadiusAndOtherShapesKeepIt) {
  loaded();
  WebcamSection section(*model, shortcuts);
  QTest::mouseClick(section.shapes()->segment(2), Qt::LeftButton);
  EXPECT_EQ(editOnDisk()->webcam->shape, Shape::roundedSquare);
  EXPECT_FALSE(section.radius()->isHidden());
  EXPECT_EQ(section.radius()->valueText(), "10%");
  drag(section.radius(), 0.25);
  EXPECT_EQ(section.radius()->valueText(), "50%");
  QTest::mouseClick(section.shapes()->segment(0), Qt::LeftButton);
  EXPECT_TRUE(section.radius()->isHidden());
  EXPECT_NEAR(editOnDisk()->webcam->cornerRadius, 0.25, 1e-3);
  EXPECT_EQ(undoStack.count(), 3);
  EXPECT_EQ(WebcamSection::radiusText(0.5), "100%");
}

TEST_F(WebcamSectionTest, ShowOffDisablesTheLookAndTheLaneButtons) {
  loaded();
  WebcamSection section(*model, shortcuts);
  model->setSelectedSpanID(PreviewModel::defaultSpanID());
  QTest::mouseClick(section.showSwitch(), Qt::LeftButton);
  ASSERT_TRUE(editOnDisk()->webcam.has_value());
  EXPECT_TRUE(editOnDisk()->webcam->hidden) << "the switch works on the shared look";
  EXPECT_FALSE(section.lookControls()->isEnabled());
  EXPECT_FALSE(section.blockActions()->isEnabled());
  EXPECT_TRUE(section.showSwitch()->isEnabled());
  EXPECT_FALSE(section.shapes()->isHidden());
  QTest::mouseClick(section.showSwitch(), Qt::LeftButton);
  EXPECT_FALSE(editOnDisk()->webcam.has_value());
}

TEST_F(WebcamSectionTest, ABlockOverrideEqualToTheSharedLookIsRemoved) {
  loaded();
  WebcamSection section(*model, shortcuts);
  model->setSelectedSpanID(PreviewModel::defaultSpanID());
  EXPECT_EQ(section.heading()->text(), "Look of the selected block");
  EXPECT_FALSE(section.reset()->button()->isEnabled());
  drag(section.size(), 0.4);
  ASSERT_TRUE(editOnDisk()->webcamSpans.has_value());
  ASSERT_EQ(editOnDisk()->webcamSpans->size(), 1u);
  EXPECT_TRUE(editOnDisk()->webcamSpans->at(0).size.has_value());
  EXPECT_FALSE(editOnDisk()->webcam.has_value()) << "only the block changes";
  EXPECT_TRUE(section.reset()->button()->isEnabled());

  QTest::mouseClick(section.shapes()->segment(1), Qt::LeftButton);
  EXPECT_EQ(model->selectedWebcamSpan()->shape, std::optional(Shape::squircle));
  QTest::mouseClick(section.shapes()->segment(0), Qt::LeftButton);
  EXPECT_FALSE(model->selectedWebcamSpan()->shape.has_value());

  model->setSelectedSpanID(std::nullopt);
  EXPECT_EQ(section.size()->valueText(), "25%");
}

TEST_F(WebcamSectionTest, UseForAllMakesTheBlocksLookTheSharedOne) {
  loaded();
  WebcamSection section(*model, shortcuts);
  model->setSelectedSpanID(PreviewModel::defaultSpanID());
  QTest::mouseClick(section.corners()->cell(Corner::topLeft), Qt::LeftButton);
  drag(section.size(), 0.3);
  ASSERT_FALSE(section.useForAll()->isHidden());
  section.useForAll()->button()->click();
  const RecordingEdit edit = *editOnDisk();
  ASSERT_TRUE(edit.webcam.has_value());
  EXPECT_FALSE(edit.webcam->hidden);
  EXPECT_EQ(edit.webcam->corner, Corner::topLeft);
  EXPECT_NEAR(edit.webcam->size, 0.3, 1e-3);
  for (const WebcamSpan& span : edit.webcamSpans.value_or(std::vector<WebcamSpan>{})) {
    EXPECT_FALSE(span.corner || span.size || span.shape || span.cornerRadius);
  }
  EXPECT_FALSE(section.reset()->button()->isEnabled());
}

TEST_F(WebcamSectionTest, ChosenCornerAgainAddsNoStepAndRemovingTheOnlyBlockStoresNone) {
  loaded();
  WebcamSection section(*model, shortcuts);
  QTest::mouseClick(section.corners()->cell(Corner::bottomRight), Qt::LeftButton);
  EXPECT_EQ(undoStack.count(), 0);
  model->setSelectedSpanID(PreviewModel::defaultSpanID());
  section.blockActions()->remove()->button()->click();
  ASSERT_TRUE(editOnDisk()->webcamSpans.has_value());
  EXPECT_TRUE(editOnDisk()->webcamSpans->empty());
  EXPECT_TRUE(section.blockActions()->add()->button()->isEnabled());
  EXPECT_FALSE(section.blockActions()->remove()->button()->isEnabled());
}

}  // namespace
}  // namespace brimlet::inspector_testing
