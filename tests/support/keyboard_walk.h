#pragma once

// Walking a window with the keyboard as a person does: which controls Tab
// reaches, in which order, and which it never reaches.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace brimlet::testing {

// What a person hears of a control: its accessible name, its text, or its kind.
inline std::string describedControl(const QWidget* widget) {
  if (widget == nullptr) return "nothing";
  if (!widget->accessibleName().isEmpty()) return widget->accessibleName().toStdString();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    if (!button->text().isEmpty()) return button->text().toStdString();
  }
  return widget->metaObject()->className();
}

// Every control of `root` a person can click or type in, shown and enabled:
// buttons, sliders, combo boxes, text fields and spin boxes, but not the
// parts of another control (a scroll bar, a combo box's field).
inline std::vector<QWidget*> clickableControls(const QWidget& root) {
  std::vector<QWidget*> controls;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&root) || !widget->isEnabled()) continue;
    if (qobject_cast<QScrollBar*>(widget) != nullptr) continue;
    bool part = false;
    for (QWidget* up = widget->parentWidget(); up != nullptr && up != &root;
         up = up->parentWidget()) {
      part = part || qobject_cast<QComboBox*>(up) != nullptr ||
             qobject_cast<QAbstractSpinBox*>(up) != nullptr ||
             qobject_cast<QLineEdit*>(up) != nullptr;
    }
    if (part) continue;
    if (qobject_cast<QAbstractButton*>(widget) != nullptr ||
        qobject_cast<QAbstractSlider*>(widget) != nullptr ||
        qobject_cast<QComboBox*>(widget) != nullptr ||
        qobject_cast<QLineEdit*>(widget) != nullptr ||
        qobject_cast<QAbstractSpinBox*>(widget) != nullptr) {
      controls.push_back(widget);
    }
  }
  return controls;
}

// The widgets that hold the focus as Tab is pressed again and again from
// `first`, which takes the focus first: until the focus comes back to where
// it was once already, or after `presses`. The window must be active.
inline std::vector<QWidget*> tabWalk(QWidget& first, int presses = 300) {
  first.setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  std::vector<QWidget*> walk;
  for (int press = 0; press < presses; ++press) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || std::find(walk.begin(), walk.end(), focus) != walk.end()) break;
    walk.push_back(focus);
    QTest::keyClick(focus, Qt::Key_Tab);
    QCoreApplication::processEvents();
  }
  return walk;
}

// The controls of `root` that `walk` never reached, by name. The buttons of
// one exclusive group are one stop, as on the desktop: Tab reaches the
// chosen one, and the arrow keys move within the group.
inline std::vector<std::string> unreached(const QWidget& root, const std::vector<QWidget*>& walk) {
  const auto reached = [&](QWidget* control) {
    return std::find(walk.begin(), walk.end(), control) != walk.end();
  };
  std::vector<std::string> missed;
  for (QWidget* control : clickableControls(root)) {
    if (reached(control)) continue;
    const auto* button = qobject_cast<QAbstractButton*>(control);
    const QButtonGroup* group = button != nullptr ? button->group() : nullptr;
    if (group != nullptr && group->exclusive()) {
      const QList<QAbstractButton*> members = group->buttons();
      if (std::any_of(members.begin(), members.end(), reached)) continue;
    }
    missed.push_back(describedControl(control));
  }
  return missed;
}

// The steps of `walk` inside `area` that go against reading order (up a
// line, or left on one line), as "from → to".
inline std::vector<std::string> stepsAgainstReading(const QWidget& area,
                                                    const std::vector<QWidget*>& walk) {
  std::vector<std::string> against;
  const QWidget* before = nullptr;
  QPoint was;
  for (const QWidget* widget : walk) {
    if (widget != &area && !area.isAncestorOf(widget)) continue;
    const QPoint at = widget->mapTo(&area, QPoint(0, widget->height() / 2));
    if (before != nullptr &&
        (at.y() < was.y() - 4 || (std::abs(at.y() - was.y()) <= 4 && at.x() < was.x()))) {
      against.push_back(describedControl(before) + " → " + describedControl(widget));
    }
    before = widget;
    was = at;
  }
  return against;
}

}  // namespace brimlet::testing
