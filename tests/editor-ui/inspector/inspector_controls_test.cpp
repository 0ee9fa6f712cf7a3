// The inspector's shared controls: value labels, the slider row's one-step drags, the segmented
// picker and the colour conversion.

#include <QLocale>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <limits>

#include "editor-ui/inspector/color_well.h"
#include "editor-ui/inspector/equal_segments.h"
#include "editor-ui/inspector/frame_section.h"
#include "editor-ui/inspector/frame_slider.h"
#include "editor-ui/inspector/value_labels.h"
#include "inspector_test_support.h"
#include "model/cursor_style.h"
#include "model/frame_style.h"

namespace brimlet::inspector_testing {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(ValueLabels, RoundHalfAwayFromZeroAndShowOneDecimalInTheLocale) {
  EXPECT_EQ(percentText(0.125), "13%");
  EXPECT_EQ(percentText(0.45), "45%");
  EXPECT_EQ(wholeNumberText(2.5), "3");
  EXPECT_EQ(wholeNumberText(-2.5), "-3");
  EXPECT_EQ(wholeNumberText(0.49), "0");
  EXPECT_EQ(wholeNumberText(13.5), "14");
  EXPECT_EQ(timesText(1.8), "1.8×");
  EXPECT_EQ(secondsText(1.5), "1.5 s");
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(timesText(2), "2,0×");
  QLocale::setDefault(previous);
}

TEST(ValueLabels, ValuesThatAreNotFiniteOrHugeStillGiveAText) {
  EXPECT_EQ(percentText(nan), "–%");
  EXPECT_EQ(wholeNumberText(infinity), "–");
  EXPECT_EQ(timesText(-infinity), "–×");
  EXPECT_EQ(wholeNumberText(1e300), "1000000000000000");
  EXPECT_EQ(wholeNumberText(-1e300), "-1000000000000000");
  EXPECT_EQ(roundedWholeNumber(nan), 0);
}

TEST(FrameSliderRow, PutsTheKnobAtTheNearerEndForValuesOutsideItsRange) {
  FrameSlider row({"Padding", 0, 0.2, percentText, nullptr, nullptr});
  row.setValue(0.5);
  EXPECT_EQ(row.slider()->value(), FrameSlider::steps);
  EXPECT_EQ(row.valueText(), "50%");
  row.setValue(-infinity);
  EXPECT_EQ(row.slider()->value(), 0);
  row.setValue(nan);
  EXPECT_EQ(row.slider()->value(), 0);
  EXPECT_EQ(row.valueText(), "–%");
  row.setValue(0.1);
  EXPECT_EQ(row.slider()->value(), FrameSlider::steps / 2);
}

QPoint handleCentre(QSlider* slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  return slider->style()
      ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
      .center();
}

TEST_F(InspectorTest, ADragOfAFrameSliderIsOneWriteAndOneUndoStep) {
  makeModel();
  FrameSection section(*model);
  section.resize(268, 120);
  section.show();
  QSlider* slider = section.padding()->slider();
  const QPoint start = handleCentre(slider);
  QTest::mousePress(slider, Qt::LeftButton, {}, start);
  for (int dx = 4; dx <= 40; dx += 4) QTest::mouseMove(slider, start + QPoint(dx, 0));
  EXPECT_TRUE(model->isInteracting());
  EXPECT_FALSE(editOnDisk().has_value()) << "nothing is written while the knob moves";
  ASSERT_TRUE(model->edit().frame.has_value());
  const double dragged = model->edit().frame->padding;
  EXPECT_GT(dragged, 0.07);
  EXPECT_DOUBLE_EQ(section.padding()->value(), dragged);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(40, 0));

  EXPECT_FALSE(model->isInteracting());
  EXPECT_EQ(undoStack.count(), 1);
  ASSERT_TRUE(editOnDisk().has_value());
  EXPECT_DOUBLE_EQ(editOnDisk()->frame->padding, dragged);
  model->undo();
  EXPECT_FALSE(model->edit().frame.has_value());
  EXPECT_DOUBLE_EQ(section.padding()->value(), 0.07);
}

TEST_F(InspectorTest, APressWithoutMovementIsNoStep) {
  makeModel();
  FrameSection section(*model);
  section.resize(268, 120);
  section.show();
  QSlider* slider = section.corners()->slider();
  const QPoint centre = handleCentre(slider);
  QTest::mousePress(slider, Qt::LeftButton, {}, centre);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, centre);
  EXPECT_FALSE(model->isInteracting());
  EXPECT_EQ(undoStack.count(), 0);
  EXPECT_FALSE(editOnDisk().has_value());
}

TEST_F(InspectorTest, AKeyPressOnASliderIsOneStepAndTheWheelIsNone) {
  makeModel();
  FrameSection section(*model);
  section.show();
  QSlider* slider = section.shadow()->slider();
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_FALSE(model->isInteracting());
  EXPECT_EQ(undoStack.count(), 1);
  ASSERT_TRUE(model->edit().frame.has_value());
  EXPECT_GT(model->edit().frame->shadow, 0.45);

  QWheelEvent wheel(QPointF(10, 5), slider->mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(slider, &wheel);
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_FALSE(model->isInteracting());
}

TEST(EqualSegmentsPicker, ReportsEveryPressAndShowsOnlyWhatItIsGiven) {
  EqualSegments segments({"Gradient", "Color", "Image", "None"});
  segments.resize(268, 30);
  segments.show();
  std::vector<int> pressed;
  QObject::connect(&segments, &EqualSegments::selected,
                   [&](int index) { pressed.push_back(index); });
  segments.setSelection(1);
  QTest::mouseClick(segments.segment(1), Qt::LeftButton);
  QTest::mouseClick(segments.segment(3), Qt::LeftButton);
  EXPECT_EQ(pressed, (std::vector<int>{1, 3}));
  EXPECT_EQ(segments.selection(), 1);
  // Equal shares of the row.
  EXPECT_LE(std::abs(segments.segment(0)->width() - segments.segment(3)->width()), 1);
}

TEST(ColorConversion, HoldsComponentsAndDropsOpacity) {
  const auto colour = rgbColorFromColor(QColor::fromRgbF(1, 0.5f, 0, 0.2f));
  ASSERT_TRUE(colour.has_value());
  EXPECT_DOUBLE_EQ(colour->red, 1);
  EXPECT_NEAR(colour->green, 0.5, 0.5 / 255);
  EXPECT_DOUBLE_EQ(colour->blue, 0);
  EXPECT_FALSE(rgbColorFromColor(QColor()).has_value());
  const auto fromHsv = rgbColorFromColor(QColor::fromHsvF(0, 1, 1));
  ASSERT_TRUE(fromHsv.has_value());
  EXPECT_DOUBLE_EQ(fromHsv->red, 1);
}

TEST(ColorConversion, AColourShownByAWellComesBackAsTheStoredColour) {
  std::vector<RGBColor> stored{CursorStyle::defaultClickColor(), parseHexColor("#010203")};
  for (const auto& gradient : FrameStyle::Gradient::presets()) {
    stored.push_back(gradient.top);
    stored.push_back(gradient.bottom);
  }
  for (const auto& solid : FrameStyle::Solid::presets()) stored.push_back(solid.color);
  for (const RGBColor& colour : stored) {
    EXPECT_EQ(rgbColorFromColor(qColorFromRGB(colour)), colour) << colour.hexString();
  }
}

}  // namespace
}  // namespace brimlet::inspector_testing
