#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "ui/key_combo.h"

class QAction;
class QWidget;

namespace brimlet {

class ShortcutStore;

// Keyboard commands of a window, each a QAction on `host` whose key is the current combination
// of a shortcut, read again whenever the shortcut store changes. The commands act while the
// host's window is active and the host is shown.
//
// A command whose combination has no Ctrl, Alt or Super (Space, a letter, Backspace, the arrows,
// Escape, with or without Shift) is off while a text field has the keyboard focus, so that those
// keys type, delete and move in the field instead.
class ShortcutActions : public QObject {
  Q_OBJECT

 public:
  using ComboSource = std::function<std::optional<KeyCombo>()>;

  ShortcutActions(QWidget* host, ShortcutStore& store);

  // A command bound to what `combo` gives (none binds nothing); `trigger` runs on its key.
  QAction* add(QString title, ComboSource combo, std::function<void()> trigger);
  // An unavailable command is off whatever the focus (a replaced button).
  void setAvailable(QAction* action, bool available);
  // Reads every combination again; the store's changes call it.
  void rebuild();

  // Whether `widget` takes typed keys: a line edit, text edit, spin box or any widget that
  // accepts text input.
  static bool isTextEntry(const QWidget* widget);
  // Whether a text field would take the keys of `combo` for itself.
  static bool typesInTextField(const KeyCombo& combo);

 private:
  struct Entry {
    QPointer<QAction> action;
    ComboSource combo;
    std::optional<KeyCombo> bound;
    bool available = true;
  };

  void updateEnabled();

  QWidget* host_;
  ShortcutStore& store_;
  std::vector<Entry> entries_;
};

}  // namespace brimlet
