#pragma once

// What every control of ours does for the keyboard: the desktop style's
// focus ring while it holds the focus, Return and Enter pressing it as Space
// does, and a Tab order that reads the window as a person does. Main thread.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

class QAbstractButton;
class QColor;
class QKeyEvent;
class QPainter;
class QWidget;

namespace brimlet {

// Draws the style's focus ring around `area` of `widget` while the widget
// holds the keyboard focus.
void paintFocusRing(QPainter& painter, const QWidget& widget, const QRect& area);
// The focus ring of a control filled with a colour of its own (a red or
// accent button, an "on" pill), where the style's ring, drawn in the
// selection colour, would not show: a line of the control's `ink` just
// inside its rounded `shape`. Drawn while the widget holds the focus and the
// window shows focus (as the style's ring is: after the keyboard moved it).
void paintFocusRingOnFill(QPainter& painter, const QWidget& widget, const QRectF& shape,
                          double cornerRadius, const QColor& ink);

// Clicks `button` for Return and Enter; true when the key was one of them.
bool clickOnReturn(QAbstractButton& button, const QKeyEvent& event);

// Chains the Tab order through the controls that take the focus by Tab in
// each of `areas`, area after area, and inside one area from top to bottom
// and, on one line, from left to right.
void orderTabsByReading(const std::vector<QWidget*>& areas);

// Keeps the Tab order of `areas` in reading order as their parts come, go
// and move: orders it once laid out, and again after each new layout of a
// `watched` widget (a widget lays its children out anew when one of them is
// shown, hidden, made or changes its size). Controls made later would
// otherwise come last, wherever they show. Lives as long as its parent.
class ReadingTabOrder : public QObject {
 public:
  ReadingTabOrder(std::vector<QWidget*> areas, const std::vector<QWidget*>& watched,
                  QObject* parent);
  // Orders the areas once the events now waiting have been handled.
  void queue();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QPointer<QWidget>> areas_;
  bool queued_ = false;
};

}  // namespace brimlet
