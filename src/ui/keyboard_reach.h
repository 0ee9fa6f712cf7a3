#pragma once

// What every control of ours does for the keyboard: the desktop style's
// focus ring while it holds the focus, Return and Enter pressing it as Space
// does, and a Tab order that reads the window as a person does. Main thread.

#include <QRect>
#include <vector>

class QAbstractButton;
class QKeyEvent;
class QPainter;
class QWidget;

namespace brimlet {

// Draws the style's focus ring around `area` of `widget` while the widget
// holds the keyboard focus.
void paintFocusRing(QPainter& painter, const QWidget& widget, const QRect& area);

// Clicks `button` for Return and Enter; true when the key was one of them.
bool clickOnReturn(QAbstractButton& button, const QKeyEvent& event);

// Chains the Tab order through the controls that take the focus by Tab in
// each of `areas`, area after area, and inside one area from top to bottom
// and, on one line, from left to right.
void orderTabsByReading(const std::vector<QWidget*>& areas);

}  // namespace brimlet
