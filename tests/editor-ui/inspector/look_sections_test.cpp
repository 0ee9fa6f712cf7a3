// The Frame, Background and Format sections: what each stores, and when a press is one undo
// step or none.

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "editor-ui/inspector/background_section.h"
#include "editor-ui/inspector/color_well.h"
#include "editor-ui/inspector/cursor_section.h"
#include "editor-ui/inspector/equal_segments.h"
#include "editor-ui/inspector/format_cards.h"
#include "editor-ui/inspector/frame_section.h"
#include "editor-ui/inspector/frame_slider.h"
#include "editor-ui/inspector/swatch.h"
#include "inspector_test_support.h"

namespace brimlet::inspector_testing {
namespace {

using Fill = FrameStyle::Fill;
using Kind = BackgroundSection::Kind;

// Moves a frame row to `value` as one drag: live changes, then the release.
void drag(FrameSlider* row, double value) {
  const int position = row->positionFor(value);
  row->slider()->setSliderDown(true);
  row->slider()->setSliderPosition(position);
  row->slider()->setSliderDown(false);
}

void press(EqualSegments* picker, Kind kind) {
  QTest::mouseClick(picker->segment(static_cast<int>(kind)), Qt::LeftButton);
}

TEST_F(InspectorTest, FrameRowsStoreTheWholeStyleAndRemoveItAtTheDefaults) {
  makeModel();
  FrameSection section(*model);
  EXPECT_EQ(section.padding()->valueText(), "7%");
  EXPECT_EQ(section.corners()->valueText(), "14");
  EXPECT_EQ(section.shadow()->valueText(), "45%");

  drag(section.padding(), 0.1);
  ASSERT_TRUE(editOnDisk()->frame.has_value());
  FrameStyle expected;
  expected.padding = 0.1;
  EXPECT_EQ(*editOnDisk()->frame, expected);
  EXPECT_EQ(undoStack.count(), 1);

  drag(section.padding(), 0.07);
  EXPECT_FALSE(editOnDisk()->frame.has_value()) << "the default style is stored as none";
  EXPECT_EQ(section.padding()->valueText(), "7%");
}

TEST_F(InspectorTest, FrameRowsKeepACustomFillAndAreOffWithoutOne) {
  makeModel();
  FrameSection section(*model);
  setEdit([](RecordingEdit& e) {
    e.frame = FrameStyle{};
    e.frame->fill = Fill::color(FrameStyle::Solid::presets().front().color);
    e.frame->padding = 0.12;
  });
  drag(section.padding(), 0.07);
  ASSERT_TRUE(model->edit().frame.has_value());
  EXPECT_EQ(model->edit().frame->fill.kind(), Fill::Kind::color);
  EXPECT_DOUBLE_EQ(model->edit().frame->padding, 0.07);
  EXPECT_TRUE(section.isEnabled());

  setEdit([](RecordingEdit& e) { e.frame->fill = Fill::none(); });
  EXPECT_FALSE(section.isEnabled());
  EXPECT_EQ(section.padding()->valueText(), "7%");
}

TEST_F(InspectorTest, BackgroundShowsTheDefaultGradientForAnEditWithoutFrame) {
  makeModel();
  BackgroundSection section(*model);
  EXPECT_EQ(section.kindPicker()->selection(), static_cast<int>(Kind::gradient));
  EXPECT_TRUE(section.gradientSwatches().front()->isSelected());
  EXPECT_EQ(section.gradientSwatches().front()->name(), "Indigo");
  const FrameStyle::Gradient& indigo = FrameStyle::Gradient::presets().front();
  EXPECT_EQ(section.topWell()->color(), qColorFromRGB(indigo.top));
  EXPECT_EQ(section.bottomWell()->color(), qColorFromRGB(indigo.bottom));
  EXPECT_FALSE(section.part(Kind::gradient)->isHidden());
  EXPECT_TRUE(section.part(Kind::color)->isHidden());
}

TEST_F(InspectorTest, BackgroundKindChanges) {
  makeModel();
  BackgroundSection section(*model);
  section.show();

  press(section.kindPicker(), Kind::gradient);
  EXPECT_EQ(undoStack.count(), 0) << "the kind in effect is no change";

  press(section.kindPicker(), Kind::color);
  FrameStyle white;
  white.fill = Fill::color(FrameStyle::Solid::presets().front().color);
  EXPECT_EQ(editOnDisk()->frame, white);
  EXPECT_TRUE(section.colorSwatches().front()->isSelected());

  press(section.kindPicker(), Kind::gradient);
  EXPECT_FALSE(editOnDisk()->frame.has_value()) << "the default style leaves edit.json";

  // None keeps padding, corners and shadow for the next kind.
  setEdit([](RecordingEdit& e) {
    e.frame = FrameStyle{};
    e.frame->padding = 0.15;
    e.frame->cornerRadius = 30;
  });
  press(section.kindPicker(), Kind::none);
  EXPECT_EQ(model->edit().frame->fill, Fill::none());
  EXPECT_FALSE(section.part(Kind::none)->isHidden());
  press(section.kindPicker(), Kind::gradient);
  ASSERT_TRUE(model->edit().frame.has_value());
  EXPECT_DOUBLE_EQ(model->edit().frame->padding, 0.15);
  EXPECT_DOUBLE_EQ(model->edit().frame->cornerRadius, 30);
  EXPECT_EQ(model->edit().frame->fill, Fill{});
}

TEST_F(InspectorTest, ACancelledImageChoiceChangesNothing) {
  makeModel();
  BackgroundSection section(*model);
  section.show();
  press(section.kindPicker(), Kind::image);
  EXPECT_EQ(imageChoices, 1);
  EXPECT_EQ(undoStack.count(), 0);
  EXPECT_EQ(section.kindPicker()->selection(), static_cast<int>(Kind::gradient));
}

TEST_F(InspectorTest, AChosenImageIsCopiedAndShownAsAThumbnail) {
  makeModel();
  BackgroundSection section(*model);
  section.show();
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const auto file = recording.dir.path() / "Picture.PNG";
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
  chosenImage = file;
  press(section.kindPicker(), Kind::image);
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_EQ(section.kindPicker()->selection(), static_cast<int>(Kind::image));
  EXPECT_FALSE(section.thumbnail()->isHidden());
  EXPECT_FALSE(section.thumbnail()->pixmap().isNull());

  // A file gone from the folder shows no thumbnail; the button stays.
  std::filesystem::remove(*model->backgroundImageFile());
  setEdit([](RecordingEdit& e) { e.frame->padding = 0.1; });
  EXPECT_TRUE(section.thumbnail()->isHidden());
  EXPECT_FALSE(section.chooseImageButton()->isHidden());
}

TEST_F(InspectorTest, SwatchesSelectExactPresetsAndApplyThemAsOneStep) {
  makeModel();
  BackgroundSection section(*model);
  section.show();
  QTest::mouseClick(section.gradientSwatches().front(), Qt::LeftButton);
  EXPECT_EQ(undoStack.count(), 0) << "the selected swatch changes nothing";

  const FrameStyle::Gradient& third = FrameStyle::Gradient::presets()[2];
  QTest::mouseClick(section.gradientSwatches()[2], Qt::LeftButton);
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_EQ(model->edit().frame->fill, Fill::gradient(third.top, third.bottom));
  EXPECT_TRUE(section.gradientSwatches()[2]->isSelected());
  EXPECT_FALSE(section.gradientSwatches()[0]->isSelected());

  // Written as the same "#RRGGBB" texts, the colours select the swatch; one component off
  // selects none.
  setEdit([&](RecordingEdit& e) {
    e.frame->fill = Fill::gradient(parseHexColor(third.top.hexString()),
                                   parseHexColor(third.bottom.hexString()));
  });
  EXPECT_TRUE(section.gradientSwatches()[2]->isSelected());
  setEdit([&](RecordingEdit& e) {
    RGBColor top = third.top;
    top.red = std::min(1.0, top.red + 1.0 / 255);
    e.frame->fill = Fill::gradient(top, third.bottom);
  });
  for (Swatch* swatch : section.gradientSwatches()) EXPECT_FALSE(swatch->isSelected());
}

TEST_F(InspectorTest, TheDefaultFrameSpelledOutIsRemovedByItsSwatch) {
  makeModel();
  setEdit([](RecordingEdit& e) { e.frame = FrameStyle{}; });
  BackgroundSection section(*model);
  section.show();
  QTest::mouseClick(section.gradientSwatches().front(), Qt::LeftButton);
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_FALSE(editOnDisk()->frame.has_value());
}

TEST_F(InspectorTest, AColourWellDragIsOneStepThatKeepsTheOtherColour) {
  makeModel();
  BackgroundSection section(*model);
  const FrameStyle::Gradient& indigo = FrameStyle::Gradient::presets().front();
  for (int i = 0; i < 5; ++i)
    emit section.topWell()->colorPicked(QColor::fromRgbF(0.1f * static_cast<float>(i), 0, 0));
  EXPECT_TRUE(model->isInteracting());
  EXPECT_EQ(undoStack.count(), 0);
  ASSERT_TRUE(model->edit().frame.has_value());
  const auto* gradient = std::get_if<Fill::GradientFill>(&model->edit().frame->fill.value);
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->bottom, indigo.bottom);
  EXPECT_NEAR(gradient->top.red, 0.4, 1e-6);
  EXPECT_EQ(section.topWell()->color(), qColorFromRGB(gradient->top));

  ASSERT_TRUE(waitUntil([&] { return !model->isInteracting(); }));
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_TRUE(editOnDisk()->frame.has_value());
  model->undo();
  EXPECT_FALSE(model->edit().frame.has_value());
}

TEST_F(InspectorTest, OpeningAnyWellKeepsTheColourAnotherWellLeftPending) {
  makeModel();
  CursorSection cursor(*model);
  BackgroundSection background(*model);
  // Wells of another section, and of the same one.
  ColorWell* const wells[] = {background.topWell(), background.colorWell(), cursor.colorWell()};
  for (ColorWell* well : wells) {
    setEdit([](RecordingEdit& e) { e = RecordingEdit(); });
    const int steps = undoStack.count();
    emit cursor.clickColorWell()->colorPicked(QColor::fromRgbF(1, 0, 0));
    ASSERT_TRUE(model->isInteracting());
    // Opened within the wait, its colour picked.
    well->click();
    ASSERT_NE(well->dialog(), nullptr);
    emit well->colorPicked(QColor::fromRgbF(0, 0, 1));
    ASSERT_TRUE(waitUntil([&] { return !model->isInteracting(); }));
    ASSERT_TRUE(editOnDisk()->cursor.has_value()) << well->accessibleName().toStdString();
    EXPECT_EQ(editOnDisk()->cursor->clickColor, RGBColor(1, 0, 0))
        << well->accessibleName().toStdString();
    EXPECT_EQ(undoStack.count(), steps + 2) << well->accessibleName().toStdString();
    well->dialog()->reject();
    ASSERT_TRUE(waitUntil([&] { return !model->isInteracting(); }));
  }
}

TEST_F(InspectorTest, FormatCardsStoreTheChoiceAsOneStep) {
  makeModel();
  FormatCards cards(*model);
  cards.show();
  ASSERT_EQ(cards.cards().size(), 9u);
  EXPECT_TRUE(cards.card(OutputFormat::wide)->isSelected());

  QTest::mouseClick(cards.card(OutputFormat::wide), Qt::LeftButton);
  EXPECT_EQ(undoStack.count(), 0);
  EXPECT_FALSE(editOnDisk().has_value());

  QTest::mouseClick(cards.card(OutputFormat::gif), Qt::LeftButton);
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_EQ(editOnDisk()->format, OutputFormat::gif);
  EXPECT_TRUE(cards.card(OutputFormat::gif)->isSelected());
  EXPECT_FALSE(cards.card(OutputFormat::wide)->isSelected());
  QTest::mouseClick(cards.card(OutputFormat::gif), Qt::LeftButton);
  EXPECT_EQ(undoStack.count(), 1);

  model->undo();
  EXPECT_TRUE(cards.card(OutputFormat::wide)->isSelected());

  // An explicit 16:9 from an agent reads as 16:9 and is removed by its card as one step.
  setEdit([](RecordingEdit& e) { e.format = OutputFormat::wide; });
  EXPECT_TRUE(cards.card(OutputFormat::wide)->isSelected());
  QTest::mouseClick(cards.card(OutputFormat::wide), Qt::LeftButton);
  EXPECT_EQ(undoStack.count(), 1);
  EXPECT_FALSE(editOnDisk()->format.has_value());
}

TEST_F(InspectorTest, FormatCardsLieInAFourColumnRowAndTwoAppStoreRows) {
  makeModel();
  FormatCards cards(*model);
  cards.resize(268, 300);
  cards.show();
  QCoreApplication::processEvents();
  const auto top = [&](OutputFormat f) { return cards.card(f)->geometry().top(); };
  const auto left = [&](OutputFormat f) { return cards.card(f)->geometry().left(); };
  EXPECT_EQ(top(OutputFormat::wide), top(OutputFormat::gif));
  EXPECT_EQ(cards.card(OutputFormat::wide)->width(), 61);
  EXPECT_EQ(top(OutputFormat::appStoreMac), top(OutputFormat::appStoreIPhoneLandscape));
  EXPECT_LT(top(OutputFormat::appStoreMac), top(OutputFormat::appStoreIPadPortrait));
  EXPECT_EQ(left(OutputFormat::appStoreMac), left(OutputFormat::appStoreIPadPortrait));
  EXPECT_EQ(cards.card(OutputFormat::appStoreMac)->width(), 84);
  EXPECT_EQ(cards.card(OutputFormat::appStoreIPhoneLandscape)->text(), "iPhone ↔");
}

TEST(FormatSwatch, KeepsTheOutputProportionOnASideOf26) {
  struct Case {
    OutputFormat format;
    QSizeF size;
  };
  for (const Case& c : std::vector<Case>{{OutputFormat::wide, {26, 14.625}},
                                         {OutputFormat::gif, {26, 14.625}},
                                         {OutputFormat::square, {26, 26}},
                                         {OutputFormat::tall, {14.625, 26}},
                                         {OutputFormat::appStoreIPadPortrait, {19.5, 26}},
                                         {OutputFormat::appStoreIPadLandscape, {26, 19.5}}}) {
    const QSizeF size = formatSwatchSize(c.format);
    EXPECT_DOUBLE_EQ(size.width(), c.size.width()) << displayName(c.format).toStdString();
    EXPECT_DOUBLE_EQ(size.height(), c.size.height()) << displayName(c.format).toStdString();
  }
}

}  // namespace
}  // namespace brimlet::inspector_testing
