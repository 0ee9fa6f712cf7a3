#include "settings/keyboard_page.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include "platform/hot_key_grabber.h"
#include "platform/keys/keyboard_layout.h"
#include "settings_fixture.h"
#include "ui/global_hot_key.h"
#include "ui/plain_hand_button.h"
#include "ui/shortcut_store.h"

namespace brimlet {
namespace {

using Modifiers = KeyCombo::Modifiers;

class FakeGrabber final : public platform::HotKeyGrabber {
 public:
  std::unique_ptr<platform::KeyboardLayout> currentLayout() const override {
    return platform::KeyboardLayout::fromNames("us");
  }
  int grab(int, platform::ModifierKeys) override {
    held = status == 0;
    return status;
  }
  void ungrab() override { held = false; }
  void press() { emit pressed(); }

  bool held = false;
  // What the desktop answers a grab: 0, or its refusal.
  int status = 0;
};

// The page in a window of its own, which also holds an Export action bound
// to Ctrl+E, as the editor window does.
class KeyboardPageTest : public ::testing::Test {
 protected:
  KeyboardPageTest() {
    auto grabber = std::make_unique<FakeGrabber>();
    grabber_ = grabber.get();
    hotKey_ = std::make_unique<GlobalHotKey>(store_, std::move(grabber));
    hotKey_->start([this] { ++takes_; });
    page_ = new KeyboardPage(defaults_, store_, hotKey_.get(), &window_);
    exportAction_ = new QAction(&window_);
    exportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    window_.addAction(exportAction_);
    QObject::connect(exportAction_, &QAction::triggered, [this] { ++exports_; });
    window_.resize(700, 1400);
    window_.show();
    window_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  // A key pressed while the shortcut's button has the focus, as after a click.
  void press(EditableShortcut shortcut, Qt::Key key,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QPushButton* button = page_->keyButton(shortcut);
    button->setFocus();
    QTest::keyClick(button, key, modifiers);
  }

  QString buttonText(EditableShortcut shortcut) const { return page_->keyButton(shortcut)->text(); }
  QString caption(EditableShortcut shortcut) const {
    QLabel* label = page_->problemLabel(shortcut);
    return label->isVisibleTo(page_) ? label->text() : QString();
  }

  testing::SpyDefaults defaults_;
  ShortcutStore store_{defaults_};
  FakeGrabber* grabber_ = nullptr;
  std::unique_ptr<GlobalHotKey> hotKey_;
  QWidget window_;
  KeyboardPage* page_ = nullptr;
  QAction* exportAction_ = nullptr;
  int exports_ = 0;
  int takes_ = 0;
};

TEST_F(KeyboardPageTest, RowsShowTheLinuxFormOfEveryDefault) {
  const std::vector<std::pair<EditableShortcut, QString>> rows = {
      {EditableShortcut::record, "Ctrl+R"},
      {EditableShortcut::exportRecording, "Ctrl+E"},
      {EditableShortcut::playPause, "Space"},
      {EditableShortcut::bigStepBack, "Shift+\u2190"},
      {EditableShortcut::deleteBlock, "Backspace"},
      {EditableShortcut::deselect, "Esc"},
      {EditableShortcut::toggleInspector, "Ctrl+Alt+0"},
      {EditableShortcut::globalRecord, "Ctrl+Alt+Shift+R"},
  };
  for (const auto& [shortcut, text] : rows) {
    EXPECT_EQ(buttonText(shortcut), text);
    EXPECT_EQ(page_->keyButton(shortcut)->accessibleName(), title(shortcut) + " shortcut, " + text);
    EXPECT_FALSE(page_->backButton(shortcut)->isVisibleTo(page_));
  }
  EXPECT_FALSE(page_->resetAllButton()->isEnabled());
  EXPECT_TRUE(page_->clearButton()->isEnabled());
  EXPECT_EQ(page_->stepHint()->text(), "How far \u2190 and \u2192 move the playhead.");
  EXPECT_EQ(page_->bigStepHint()->text(), "How far Shift+\u2190 and Shift+\u2192 move it.");
  EXPECT_EQ(page_->globalFooter()->text(),
            "Works while another app is in front, also with Brimlet only in the system tray. "
            "Needs Ctrl, Alt or Super.");
  QStringList fixed;
  for (KeyCap* cap : page_->findChildren<KeyCap*>()) fixed << cap->text();
  EXPECT_EQ(fixed, QStringList({"Ctrl+Z  Ctrl+Shift+Z", "Ctrl+P", "Ctrl+,"}));
}

TEST_F(KeyboardPageTest, KeyPressesWhileCapturing) {
  struct Press {
    const char* what;
    EditableShortcut shortcut;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The caption under the row afterwards; empty: the press was stored.
    QString caption;
    bool stillCapturing;
  };
  const std::vector<Press> presses = {
      {"a letter alone on Export", EditableShortcut::exportRecording, Qt::Key_E, Qt::NoModifier,
       "E: Include Ctrl or Super", true},
      {"another shortcut's keys", EditableShortcut::playPause, Qt::Key_A, Qt::NoModifier,
       "A: Used by Add a block in the selected lane", true},
      {"a fixed shortcut's keys", EditableShortcut::playPause, Qt::Key_P, Qt::ControlModifier,
       "Ctrl+P: Used by Edit", true},
      {"the desktop's own keys", EditableShortcut::record, Qt::Key_Q, Qt::ControlModifier,
       "Ctrl+Q: Reserved by the system", true},
      {"Shift+Esc is a combination", EditableShortcut::deselect, Qt::Key_Escape, Qt::ShiftModifier,
       "", false},
  };
  for (const Press& item : presses) {
    SCOPED_TRACE(item.what);
    page_->toggleShortcutRecording(item.shortcut);
    press(item.shortcut, item.key, item.modifiers);
    EXPECT_EQ(caption(item.shortcut), item.caption);
    EXPECT_EQ(page_->recording().has_value(), item.stillCapturing);
    EXPECT_EQ(buttonText(item.shortcut) == "Type shortcut", item.stillCapturing);
    page_->stopRecording();
  }
  EXPECT_EQ(buttonText(EditableShortcut::deselect), "Shift+Esc");
  EXPECT_TRUE(page_->backButton(EditableShortcut::deselect)->isVisibleTo(page_));
  EXPECT_TRUE(page_->resetAllButton()->isEnabled());
  EXPECT_EQ(exports_, 0);
}

TEST_F(KeyboardPageTest, ARefusalKeepsTheCaptureUntilAnAcceptedPressStoresIt) {
  page_->keyButton(EditableShortcut::exportRecording)->click();
  press(EditableShortcut::exportRecording, Qt::Key_E);
  EXPECT_EQ(caption(EditableShortcut::exportRecording), "E: Include Ctrl or Super");
  EXPECT_EQ(buttonText(EditableShortcut::exportRecording), "Type shortcut");
  // A modifier alone makes no combination: swallowed, nothing changes.
  press(EditableShortcut::exportRecording, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(page_->recording(), EditableShortcut::exportRecording);

  press(EditableShortcut::exportRecording, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(page_->recording(), std::nullopt);
  EXPECT_EQ(caption(EditableShortcut::exportRecording), "");
  EXPECT_EQ(buttonText(EditableShortcut::exportRecording), "Ctrl+Shift+E");
  EXPECT_EQ(
      store_.combo(EditableShortcut::exportRecording),
      (KeyCombo{KeyCombo::Key::character("e"), Modifiers{Modifiers::command | Modifiers::shift}}));
  EXPECT_EQ(exports_, 0) << "the capture took Ctrl+Shift+E";
}

TEST_F(KeyboardPageTest, EscapeCancelsKeepingTheCaptionAndAnotherButtonMovesTheCapture) {
  page_->toggleShortcutRecording(EditableShortcut::record);
  press(EditableShortcut::record, Qt::Key_R);
  press(EditableShortcut::record, Qt::Key_Escape);
  EXPECT_EQ(page_->recording(), std::nullopt);
  EXPECT_EQ(caption(EditableShortcut::record), "R: Include Ctrl or Super");
  EXPECT_EQ(buttonText(EditableShortcut::record), "Ctrl+R");
  EXPECT_FALSE(store_.hasChanges());

  page_->keyButton(EditableShortcut::record)->click();
  page_->keyButton(EditableShortcut::splitBlock)->click();
  EXPECT_EQ(page_->recording(), EditableShortcut::splitBlock);
  EXPECT_EQ(buttonText(EditableShortcut::record), "Ctrl+R");
  EXPECT_EQ(buttonText(EditableShortcut::splitBlock), "Type shortcut");
  page_->keyButton(EditableShortcut::splitBlock)->click();
  EXPECT_EQ(page_->recording(), std::nullopt) << "a second click ends the capture";
}

TEST_F(KeyboardPageTest, OwnDefaultStoresNoOverrideAndResetAndClearAsTheRowsSay) {
  page_->toggleShortcutRecording(EditableShortcut::exportRecording);
  press(EditableShortcut::exportRecording, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(page_->recording(), std::nullopt);
  EXPECT_TRUE(store_.overrides().empty());
  EXPECT_FALSE(page_->backButton(EditableShortcut::exportRecording)->isVisibleTo(page_));
  EXPECT_FALSE(page_->resetAllButton()->isEnabled());
  EXPECT_EQ(exports_, 0);

  page_->clearButton()->click();
  EXPECT_EQ(buttonText(EditableShortcut::globalRecord), "None");
  EXPECT_FALSE(page_->clearButton()->isEnabled());
  EXPECT_TRUE(page_->backButton(EditableShortcut::globalRecord)->isVisibleTo(page_));
  EXPECT_TRUE(page_->resetAllButton()->isEnabled());
  QCoreApplication::processEvents();
  EXPECT_FALSE(grabber_->held) << "the hot key follows the store";

  // Back to default keeps a capture going and clears its caption.
  page_->toggleShortcutRecording(EditableShortcut::addBlock);
  press(EditableShortcut::addBlock, Qt::Key_S);
  page_->backButton(EditableShortcut::globalRecord)->click();
  EXPECT_EQ(page_->recording(), EditableShortcut::addBlock);
  EXPECT_EQ(caption(EditableShortcut::addBlock), "");
  EXPECT_EQ(buttonText(EditableShortcut::globalRecord), "Ctrl+Alt+Shift+R");

  press(EditableShortcut::addBlock, Qt::Key_N);
  ASSERT_TRUE(store_.hasChanges());
  page_->clearButton()->click();
  defaults_.writes.clear();
  page_->resetAllButton()->click();
  EXPECT_FALSE(store_.hasChanges());
  EXPECT_EQ(buttonText(EditableShortcut::addBlock), "A");
  EXPECT_EQ(buttonText(EditableShortcut::globalRecord), "Ctrl+Alt+Shift+R");
  EXPECT_FALSE(page_->resetAllButton()->isEnabled());
  EXPECT_EQ(defaults_.writes.size(), 2u) << "one save writes both keys";
}

TEST_F(KeyboardPageTest, WhileCapturingNoShortcutActsAndTheHotKeyIsLetGo) {
  QCoreApplication::processEvents();
  ASSERT_TRUE(grabber_->held);
  page_->toggleShortcutRecording(EditableShortcut::record);
  EXPECT_FALSE(grabber_->held);
  grabber_->press();
  EXPECT_EQ(takes_, 0);

  press(EditableShortcut::record, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(exports_, 0);
  EXPECT_EQ(caption(EditableShortcut::record), "Ctrl+E: Used by Export");

  // Storing the hot key's own combination from the page works, since the
  // page reads it rather than the desktop's grab.
  page_->toggleShortcutRecording(EditableShortcut::globalRecord);
  press(EditableShortcut::globalRecord, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(buttonText(EditableShortcut::globalRecord), "Ctrl+Alt+T");
  QCoreApplication::processEvents();
  EXPECT_TRUE(grabber_->held);
  EXPECT_EQ(hotKey_->registeredCombo(), store_.combo(EditableShortcut::globalRecord));
  grabber_->press();
  EXPECT_EQ(takes_, 1);

  // No capture: the keys reach the window again.
  press(EditableShortcut::record, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(exports_, 1);
}

TEST_F(KeyboardPageTest, TheFromAnyAppFooterSaysWhenTheDesktopRefusedTheKey) {
  const QString works = page_->globalFooter()->text();
  grabber_->status = 10;
  page_->toggleShortcutRecording(EditableShortcut::globalRecord);
  press(EditableShortcut::globalRecord, Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(page_->globalFooter()->text(),
            "The system refused this shortcut, probably because another app uses it. Choose "
            "another one.");
  EXPECT_NE(page_->globalFooter()->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::WindowText));

  grabber_->status = 0;
  page_->resetShortcut(EditableShortcut::globalRecord);
  QCoreApplication::processEvents();
  EXPECT_EQ(page_->globalFooter()->text(), works);
}

TEST_F(KeyboardPageTest, StepPickersReadAndWriteTheirSeconds) {
  EXPECT_EQ(page_->stepPicker()->currentText(), "1 frame");
  EXPECT_EQ(page_->bigStepPicker()->currentText(), "1 s");
  page_->stepPicker()->setCurrentIndex(2);
  emit page_->stepPicker()->activated(2);
  EXPECT_EQ(defaults_.typedObject<double>("arrowStep"), 0.5);
  page_->bigStepPicker()->setCurrentIndex(3);
  emit page_->bigStepPicker()->activated(3);
  EXPECT_EQ(defaults_.typedObject<double>("shiftArrowStep"), 10.0);

  KeyboardPage again(defaults_, store_, nullptr);
  EXPECT_EQ(again.stepPicker()->currentIndex(), 2);
  EXPECT_EQ(again.bigStepPicker()->currentText(), "10 s");

  ASSERT_EQ(store_.set(KeyCombo{KeyCombo::Key::named(KeyCombo::Key::Kind::leftArrow),
                                Modifiers{Modifiers::option}},
                       EditableShortcut::stepBack),
            std::nullopt);
  ASSERT_EQ(store_.set(KeyCombo{KeyCombo::Key::named(KeyCombo::Key::Kind::rightArrow),
                                Modifiers{Modifiers::option}},
                       EditableShortcut::stepForward),
            std::nullopt);
  EXPECT_EQ(page_->stepHint()->text(), "How far Alt+\u2190 and Alt+\u2192 move the playhead.");
}

TEST(KeyboardPageInTheSettings, LeavingThePageEndsTheCapture) {
  testing::SettingsFixture f;
  f.defaults.preset("settingsPage", "keyboard");
  auto view = f.makeView();
  view->show();
  auto* page = qobject_cast<KeyboardPage*>(view->pageWidget());
  ASSERT_NE(page, nullptr);
  page->toggleShortcutRecording(EditableShortcut::record);
  EXPECT_TRUE(f.hotKey.isSuspended());

  f.navigation().setSettingsPage(SettingsPage::general);
  EXPECT_FALSE(f.hotKey.isSuspended());
  // The former page's filter is gone with it: a key press reaches the view.
  QTest::keyClick(view.get(), Qt::Key_R);
  EXPECT_FALSE(f.shortcuts.hasChanges());

  // Hiding the page (the settings closed) ends a capture too.
  f.navigation().setSettingsPage(SettingsPage::keyboard);
  page = qobject_cast<KeyboardPage*>(view->pageWidget());
  page->toggleShortcutRecording(EditableShortcut::record);
  view->hide();
  EXPECT_EQ(page->recording(), std::nullopt);
  EXPECT_FALSE(f.hotKey.isSuspended());
}

}  // namespace
}  // namespace brimlet
