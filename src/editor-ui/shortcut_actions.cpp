#include "editor-ui/shortcut_actions.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "ui/shortcut_store.h"

namespace brimlet {

ShortcutActions::ShortcutActions(QWidget* host, ShortcutStore& store)
    : QObject(host), host_(host), store_(store) {
  connect(&store_, &ShortcutStore::overridesChanged, this, &ShortcutActions::rebuild);
  connect(&store_, &ShortcutStore::clearedChanged, this, &ShortcutActions::rebuild);
  connect(qApp, &QApplication::focusChanged, this, &ShortcutActions::updateEnabled);
}

QAction* ShortcutActions::add(QString title, ComboSource combo, std::function<void()> trigger) {
  auto* action = new QAction(std::move(title), host_);
  action->setShortcutContext(Qt::WindowShortcut);
  action->setAutoRepeat(true);
  connect(action, &QAction::triggered, this, [this, action, trigger = std::move(trigger)] {
    // A key that reached the command although a text field has the focus still types there.
    for (const Entry& entry : entries_) {
      if (entry.action == action && entry.bound && typesInTextField(*entry.bound) &&
          isTextEntry(QApplication::focusWidget())) {
        return;
      }
    }
    trigger();
  });
  host_->addAction(action);
  entries_.push_back(Entry{action, std::move(combo), std::nullopt, true});
  Entry& entry = entries_.back();
  entry.bound = entry.combo();
  action->setShortcut(entry.bound ? entry.bound->keySequence() : QKeySequence());
  updateEnabled();
  return action;
}

void ShortcutActions::setAvailable(QAction* action, bool available) {
  for (Entry& entry : entries_) {
    if (entry.action == action) entry.available = available;
  }
  updateEnabled();
}

void ShortcutActions::rebuild() {
  for (Entry& entry : entries_) {
    if (!entry.action) continue;
    entry.bound = entry.combo();
    entry.action->setShortcut(entry.bound ? entry.bound->keySequence() : QKeySequence());
  }
  updateEnabled();
}

void ShortcutActions::updateEnabled() {
  const QWidget* focus = QApplication::focusWidget();
  const bool typing = isTextEntry(focus) && focus->window() == host_->window();
  for (Entry& entry : entries_) {
    if (!entry.action) continue;
    const bool off = !entry.bound || (typing && typesInTextField(*entry.bound));
    entry.action->setEnabled(entry.available && !off);
  }
}

bool ShortcutActions::isTextEntry(const QWidget* widget) {
  if (!widget) return false;
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
      qobject_cast<const QPlainTextEdit*>(widget) ||
      qobject_cast<const QAbstractSpinBox*>(widget)) {
    return true;
  }
  return widget->testAttribute(Qt::WA_InputMethodEnabled);
}

bool ShortcutActions::typesInTextField(const KeyCombo& combo) {
  return !combo.modifiers.containsAny(KeyCombo::Modifiers::command | KeyCombo::Modifiers::option |
                                      KeyCombo::Modifiers::control);
}

}  // namespace brimlet
