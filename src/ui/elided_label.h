#pragma once

#include <QLabel>

namespace brimlet {

// A text on one line, cut with an ellipsis where it does not fit: at its end,
// or where the mode says (a path in its middle, so that both its start and
// the folder's own name stay readable). text() is always the whole text; the
// label asks for no width of its own, though its size hint is what the whole
// text needs.
class ElidedLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString shownText READ shownText)

 public:
  explicit ElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}
  explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr)
      : QLabel(parent), mode_(mode) {}

  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
  // The text as drawn at the label's width.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode mode_ = Qt::ElideRight;
};

}  // namespace brimlet
