#pragma once

#include <QLabel>

namespace brimlet {

// A text on one line, cut off at its end with an ellipsis when it does not fit; it asks for no
// width of its own.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace brimlet
