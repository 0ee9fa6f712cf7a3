#pragma once

// The Keyboard page: how far the editor's step keys move the playhead, the
// thirteen shortcuts the user can give new keys (each through a capture of
// the next key press), and the fixed ones. The shortcuts are read from and
// changed only through the shortcut store; the global hot key follows the
// store by itself and is only suspended here while a combination is being
// read. Main thread only.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

#include "settings/settings_form.h"
#include "ui/editable_shortcut.h"

class QComboBox;

namespace brimlet {

namespace platform {
class KeyboardLayout;
class UserDefaults;
}  // namespace platform

class GlobalHotKey;
class PlainHandButton;
class ShortcutStore;
struct KeyCombo;

// A key combination drawn as a key cap.
class KeyCap : public QLabel {
  Q_OBJECT

 public:
  explicit KeyCap(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class KeyboardPage : public SettingsForm {
  Q_OBJECT

 public:
  // The stores must outlive the page; `hotKey` may be none (no hot key to
  // suspend).
  KeyboardPage(platform::UserDefaults& defaults, ShortcutStore& store, GlobalHotKey* hotKey,
               QWidget* parent = nullptr);
  ~KeyboardPage() override;

  // The shortcut whose keys are being read, if any.
  std::optional<EditableShortcut> recording() const { return recording_; }
  // The last refusal, under its shortcut's row.
  struct Problem {
    EditableShortcut shortcut;
    QString text;
  };
  const std::optional<Problem>& problem() const { return problem_; }

  // A key button's action: ends the capture on the same shortcut, else
  // starts one on it (ending any other and clearing the refusal).
  void toggleShortcutRecording(EditableShortcut shortcut);
  void startRecording(EditableShortcut shortcut);
  void stopRecording();
  // A press while capturing: Escape without Shift, Ctrl, Alt or Super
  // (`cancel`) ends the capture; a press that makes no combination is
  // swallowed; any other goes to the store, which takes it (the capture ends)
  // or refuses it (the refusal is shown and the capture goes on). False
  // only while nothing is captured: the press then goes on as usual.
  bool applyKeyPress(bool cancel, const std::optional<KeyCombo>& combo);
  void resetShortcut(EditableShortcut shortcut);
  void clearGlobalShortcut();
  void resetAll();

  QPushButton* keyButton(EditableShortcut shortcut) const;
  // The back-to-default button, shown only while the shortcut has keys of
  // its own.
  PlainHandButton* backButton(EditableShortcut shortcut) const;
  QLabel* problemLabel(EditableShortcut shortcut) const;
  QPushButton* clearButton() const { return clear_; }
  QPushButton* resetAllButton() const { return resetAll_; }
  QComboBox* stepPicker() const { return step_; }
  QComboBox* bigStepPicker() const { return bigStep_; }
  QLabel* stepHint() const { return stepHint_; }
  QLabel* bigStepHint() const { return bigStepHint_; }
  QLabel* globalFooter() const { return globalFooter_; }

  static constexpr double defaultStep = 1.0 / 60.0;
  static constexpr double defaultBigStep = 1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Row {
    QPushButton* key = nullptr;
    PlainHandButton* back = nullptr;
    QLabel* problem = nullptr;
  };

  void addShortcutRow(SettingsSection* section, EditableShortcut shortcut);
  void refresh();
  void refreshGlobalFooter();
  QString keyText(EditableShortcut shortcut) const;
  bool handleKeyPress(const QKeyEvent& event);

  platform::UserDefaults& defaults_;
  ShortcutStore& store_;
  GlobalHotKey* hotKey_;
  std::optional<EditableShortcut> recording_;
  std::optional<Problem> problem_;
  // Read when a capture starts: the layout that names the pressed keys.
  std::unique_ptr<platform::KeyboardLayout> layout_;
  bool monitoring_ = false;
  std::map<EditableShortcut, Row> rows_;
  QComboBox* step_ = nullptr;
  QComboBox* bigStep_ = nullptr;
  QLabel* stepHint_ = nullptr;
  QLabel* bigStepHint_ = nullptr;
  QLabel* globalFooter_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* resetAll_ = nullptr;
};

}  // namespace brimlet
