#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace brimlet {

// Where a hint bubble of `size` goes for the pointer at `pointer`, in Qt's
// screen coordinates (origin top left, y downwards), inside `visible` (the
// available area of the pointer's screen; empty when no screen holds it).
// Returns the bubble's top-left corner: centred on the pointer, its lower
// edge 18 pixels above it; kept 4 pixels inside the left edge, then the
// right edge (so a bubble wider than the area sticks to the right); when its
// top would cross the top of the area, its upper edge goes 22 pixels below
// the pointer. Nothing keeps it above the bottom.
QPointF hintPlacement(QPointF pointer, QSizeF size, QRectF visible);

// The one window that shows hover hints: a small dark bubble near the
// pointer that floats above every window, takes neither clicks nor focus,
// and casts no shadow. Made on first use, kept for the life of the process.
// Main thread only.
class HintPanel : public QWidget {
  Q_OBJECT

 public:
  static HintPanel& shared();
  // Hides the shared panel if it has been made; never makes it.
  static void hideShared();

  // Puts `text` in the bubble (its lines as "\n" breaks them, each at its
  // natural width, never wrapped) and places it by hintPlacement() at the
  // pointer.
  void showText(const QString& text);
  // The same at an explicit pointer position; for tests.
  void showText(const QString& text, QPointF pointer);

  const QString& text() const { return text_; }

  // The bubble's whole size for `text`, margins included.
  QSize bubbleSize(const QString& text) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HintPanel();

  QString text_;
};

}  // namespace brimlet
