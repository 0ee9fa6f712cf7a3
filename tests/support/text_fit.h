#pragma once

// Whether a window's texts fit at the desktop font sizes people use: the
// window tests lay a window out under a desktop font of 9, 11 and 12 pt and
// list every text that is cut.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVariant>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/elided_label.h"

namespace brimlet::testing {

// The desktop font sizes the window tests lay their windows out at, and
// the names of the tests' cases for them ("11pt").
inline constexpr int desktopPointSizes[] = {9, 11, 12};
inline std::string desktopPointSizeName(const ::testing::TestParamInfo<int>& size) {
  return std::to_string(size.param) + "pt";
}

// Sets the desktop's font to DejaVu Sans (the tests' font) at `points`
// while it lives; windows made meanwhile take it.
class DesktopFontSize {
 public:
  explicit DesktopFontSize(int points) : before_(QApplication::font()) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(points);
    QApplication::setFont(font);
  }
  ~DesktopFontSize() { QApplication::setFont(before_); }
  DesktopFontSize(const DesktopFontSize&) = delete;
  DesktopFontSize& operator=(const DesktopFontSize&) = delete;

 private:
  QFont before_;
};

inline std::string describeWidget(const QWidget& widget, const QString& text) {
  std::string where = widget.metaObject()->className();
  if (const QWidget* parent = widget.parentWidget()) {
    where += std::string(" in ") + parent->metaObject()->className();
  }
  return "\"" + text.toStdString() + "\" (" + where + ")";
}

// Every text shown in `root` that does not fit: a shortened label or control
// whose shown text (its "shownText" property) is not its text, a label or button with text smaller
// than it asks to be, a wrapping label shorter than its lines.
inline std::vector<std::string> cutTexts(const QWidget& root) {
  std::vector<std::string> cut;
  auto size = [](QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); };
  for (const QWidget* widget : root.findChildren<const QWidget*>()) {
    if (!widget->isVisibleTo(&root)) continue;
    QString text;
    bool wraps = false;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      text = label->text();
      wraps = label->wordWrap();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      // Buttons that paint their own text name it for accessibility.
      text = button->text().isEmpty() ? button->accessibleName() : button->text();
    }
    if (text.isEmpty()) continue;
    // Controls that shorten their text to their width say what they draw.
    const QVariant shown = widget->property("shownText");
    if (shown.isValid() && shown.toString() != text) {
      cut.push_back(describeWidget(*widget, text) + " shows \"" + shown.toString().toStdString() +
                    "\"");
      continue;
    }
    if (qobject_cast<const ElidedLabel*>(widget)) continue;
    if (wraps) {
      const int needed = widget->heightForWidth(widget->width());
      if (widget->height() < needed) {
        cut.push_back(describeWidget(*widget, text) + " is " + size(widget->size()) + ", needs " +
                      std::to_string(needed) + " high");
      }
      continue;
    }
    const QSize hint = widget->sizeHint();
    if (widget->width() < hint.width() || widget->height() < hint.height()) {
      cut.push_back(describeWidget(*widget, text) + " is " + size(widget->size()) + ", needs " +
                    size(hint));
    }
  }
  return cut;
}

}  // namespace brimlet::testing
