// The Keystrokes section: the overlay's switch, what each control stores, the font menu, the
// colours, and the note of a take without key presses.

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "capture/privacy_settings.h"
#include "editor-ui/inspector/block_actions.h"
#include "editor-ui/inspector/color_well.h"
#include "editor-ui/inspector/frame_slider.h"
#include "editor-ui/inspector/inspector_section.h"
#include "editor-ui/inspector/keys_section.h"
#include "editor-ui/inspector/no_keys_note.h"
#include "editor-ui/inspector/position_picker.h"
#include "inspector_test_support.h"
#include "ui/plain_hand_button.h"

namespace brimlet::inspector_testing {
namespace {

using Position = KeystrokeStyle::Position;

class KeysSectionTest : public InspectorTest {
 protected:
  KeysSectionTest() : InspectorTest(20, {editor_testing::keyDown(1), editor_testing::keyDown(2)}) {
    manualDelays = true;
  }

  void showKeys() {
    setEdit([](RecordingEdit& e) { e.keys = KeystrokeStyle{}; });
  }

  void chooseFont(KeysSection& section, const QString& name) {
    const int index = section.fontMenu()->findData(name);
    ASSERT_GE(index, 0) << name.toStdString();
    emit section.fontMenu()->activated(index);
  }
};

TEST_F(KeysSectionTest, AnEditWithoutKeysShowsTheDefaultsDisabled) {
  loaded();
  KeysSection section(*model, shortcuts);
  EXPECT_FALSE(section.showSwitch()->isChecked());
  EXPECT_TRUE(section.showSwitch()->isEnabled());
  EXPECT_FALSE(section.controls()->isEnabled());
  EXPECT_FALSE(section.blockActions()->isEnabled());
  EXPECT_EQ(section.size()->valueText(), "44");
  EXPECT_EQ(section.backgroundOpacity()->valueText(), "80%");
  EXPECT_EQ(section.positions()->selection(), Position::bottom);
  EXPECT_EQ(section.spacing()->valueText(), "72");
  EXPECT_EQ(section.duration()->valueText(), "1.5 s");
  EXPECT_EQ(section.fontMenu()->currentText(), "System");
}

TEST_F(KeysSectionTest, OnOffOnBringsBackTheSameLook) {
  loaded();
  KeysSection section(*model, shortcuts);
  QTest::mouseClick(section.showSwitch(), Qt::LeftButton);
  EXPECT_EQ(editOnDisk()->keys, std::optional(KeystrokeStyle{}));
  EXPECT_TRUE(section.controls()->isEnabled());
  section.setPosition(Position::topRight);
  const KeystrokeStyle look = *model->edit().keys;

  QTest::mouseClick(section.showSwitch(), Qt::LeftButton);
  KeystrokeStyle hidden = look;
  hidden.hidden = true;
  EXPECT_EQ(editOnDisk()->keys, std::optional(hidden));
  EXPECT_FALSE(section.controls()->isEnabled());
  QTest::mouseClick(section.showSwitch(), Qt::LeftButton);
  EXPECT_EQ(editOnDisk()->keys, std::optional(look));
  EXPECT_EQ(undoStack.count(), 4);
}

TEST_F(KeysSectionTest, SlidersStoreRoundedValuesAsOneStepEach) {
  loaded();
  showKeys();
  KeysSection section(*model, shortcuts);
  struct Case {
    void (KeysSection::*change)(double);
    double value;
    double KeystrokeStyle::*field;
    double stored;
    FrameSlider* row;
    QString shown;
  };
  const std::vector<Case> cases = {
      {&KeysSection::changeFontSize, 31.5, &KeystrokeStyle::fontSize, 32, section.size(), "32"},
      {&KeysSection::changeSpacing, 12.5, &KeystrokeStyle::spacing, 13, section.spacing(), "13"},
      {&KeysSection::changeDuration, 1.25, &KeystrokeStyle::duration, 1.3, section.duration(),
       "1.3 s"},
      {&KeysSection::changeDuration, 1.24, &KeystrokeStyle::duration, 1.2, section.duration(),
       "1.2 s"},
      {&KeysSection::changeBackgroundOpacity, 0.333, &KeystrokeStyle::backgroundOpacity, 0.333,
       section.backgroundOpacity(), "33%"},
  };
  int steps = 0;
  for (const Case& c : cases) {
    // A drag of several values is one step, and its last value is the one stored.
    (section.*c.change)(c.value - 0.5);
    (section.*c.change)(c.value);
    EXPECT_EQ(undoStack.count(), steps) << "nothing is saved during the drag";
    section.finishSlider();
    EXPECT_EQ(undoStack.count(), ++steps);
    EXPECT_DOUBLE_EQ(editOnDisk()->keys.value().*c.field, c.stored) << c.value;
    EXPECT_EQ(c.row->valueText(), c.shown);
  }
  section.finishSlider();
  EXPECT_EQ(undoStack.count(), steps) << "a release without a drag does nothing";
}

TEST_F(KeysSectionTest, AnOutOfRangeSizeIsShownAtTheEndAndKept) {
  loaded();
  setEdit([](RecordingEdit& e) {
    e.keys = KeystrokeStyle{};
    e.keys->fontSize = 120;
  });
  KeysSection section(*model, shortcuts);
  EXPECT_EQ(section.size()->valueText(), "96");
  EXPECT_EQ(section.size()->slider()->value(), section.size()->slider()->maximum());
  section.setPosition(Position::top);
  EXPECT_DOUBLE_EQ(editOnDisk()->keys->fontSize, 120);
}

TEST_F(KeysSectionTest, FontMenuStoresTheNameAndSystemRemovesIt) {
  loaded();
  showKeys();
  KeysSection section(*model, shortcuts);
  ASSERT_FALSE(fontFamilies().isEmpty());
  for (const QString& family : fontFamilies()) EXPECT_FALSE(family.startsWith('.'));
  EXPECT_EQ(fontFamiliesFrom({".Hidden UI", "Serif", ".Another", "Mono"}),
            (QStringList{"Serif", "Mono"}));

  const QString family = fontFamilies().front();
  chooseFont(section, family);
  EXPECT_EQ(editOnDisk()->keys->font, std::optional(family.toStdString()));
  EXPECT_EQ(section.fontMenu()->currentText(), family);
  chooseFont(section, family);
  EXPECT_EQ(undoStack.count(), 1) << "the font in effect again adds no step";
  chooseFont(section, QString());
  EXPECT_FALSE(editOnDisk()->keys->font.has_value());
  EXPECT_EQ(undoStack.count(), 2);

  // A family this desktop lacks is named in the menu and kept until another is chosen.
  setEdit([](RecordingEdit& e) { e.keys->font = "No Such Family 42"; });
  EXPECT_EQ(section.fontMenu()->currentText(), "No Such Family 42");
  section.setPosition(Position::left);
  EXPECT_EQ(editOnDisk()->keys->font, std::optional<std::string>("No Such Family 42"));
  chooseFont(section, family);
  EXPECT_EQ(section.fontMenu()->findText("No Such Family 42"), -1);
}

TEST_F(KeysSectionTest, TheSecondWellKeepsTheFirstWellsColour) {
  loaded();
  showKeys();
  KeysSection section(*model, shortcuts);
  emit section.textWell()->colorPicked(QColor::fromRgbF(1, 0, 0));
  delays.advance(100);
  // Opening the other well within the wait.
  section.backgroundWell()->click();
  ASSERT_NE(section.backgroundWell()->dialog(), nullptr);
  emit section.backgroundWell()->colorPicked(QColor::fromRgbF(0, 0, 1));
  delays.advance(400);
  EXPECT_EQ(editOnDisk()->keys->textColor, RGBColor(1, 0, 0));
  EXPECT_EQ(editOnDisk()->keys->background, RGBColor(0, 0, 1));
  EXPECT_EQ(undoStack.count(), 2);
  EXPECT_EQ(section.backgroundWell()->color(), QColor::fromRgbF(0, 0, 1));
  section.backgroundWell()->dialog()->reject();
  delays.advance(400);
}

TEST_F(InspectorTest, TheNoKeysNoteSaysWhyAndOffersAccessOnlyWhenMissing) {
  std::vector<std::string> opened;
  setPrivacySettingsPresenter([&](const std::string& anchor) { opened.push_back(anchor); });
  {
    access.listens = true;
    NoKeysNote note(access);
    EXPECT_EQ(note.text()->text(),
              "This take has no key presses: none were typed while recording. Takes with typing "
              "show the pressed keys here.");
    EXPECT_TRUE(note.allowButton()->isHidden());
  }
  access.listens = false;
  NoKeysNote note(access);
  EXPECT_EQ(note.text()->text(),
            "This take has no key presses because Input Monitoring was off. Allow it, then "
            "record again to show the pressed keys.");
  EXPECT_FALSE(note.allowButton()->isHidden());
  EXPECT_EQ(note.allowButton()->text(), "Allow Input Monitoring…");

  note.allowButton()->click();
  EXPECT_EQ(opened, std::vector<std::string>{"Privacy_ListenEvent"});
  EXPECT_FALSE(note.allowButton()->isHidden());

  access.listens = true;
  note.allowButton()->click();
  EXPECT_EQ(opened.size(), 1u) << "nothing to open once listening is possible";
  EXPECT_TRUE(note.hasPermission());
  EXPECT_TRUE(note.allowButton()->isHidden());
  setPrivacySettingsPresenter(nullptr);
}

TEST_F(KeysSectionTest, ThePanelShowsTheNoteUntilTheTakeHasKeys) {
  EditorInspector& inspector = makeInspector();
  InspectorSection* keys = inspector.section("Keystrokes");
  ASSERT_TRUE(keys->isOpen());
  EXPECT_NE(qobject_cast<NoKeysNote*>(keys->content()), nullptr);
  model->load();
  waitUntil([&] { return !model->isLoading(); });
  ASSERT_TRUE(model->hasKeys());
  auto* section = qobject_cast<KeysSection*>(keys->content());
  ASSERT_NE(section, nullptr);
  QTest::mouseClick(section->showSwitch(), Qt::LeftButton);
  EXPECT_EQ(keys->summary(), "Bottom");
  section->setPosition(Position::center);
  EXPECT_EQ(keys->summary(), "Centre");
  QTest::mouseClick(section->positions()->cell(Position::topLeft), Qt::LeftButton);
  EXPECT_EQ(model->edit().keys->position, Position::topLeft);
}

}  // namespace
}  // namespace brimlet::inspector_testing
