#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <functional>

#include "model/webcam_style.h"

namespace brimlet {

// The two-by-two chooser of the webcam's corner: each cell sits where its corner of the picture
// is, the chosen one in the accent colour. Pressing a cell reports its corner, also when it is
// the chosen one; the owner pushes the selection back from the model.
class CornerPicker : public QWidget {
  Q_OBJECT

 public:
  explicit CornerPicker(std::function<void(WebcamStyle::Corner)> select, QWidget* parent = nullptr);

  void setSelection(WebcamStyle::Corner corner);
  WebcamStyle::Corner selection() const { return selection_; }
  // In the order topLeft, topRight, bottomLeft, bottomRight.
  QAbstractButton* cell(WebcamStyle::Corner corner) const {
    return cells_[static_cast<int>(corner)];
  }

  QSize sizeHint() const override { return {84, 52}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<QAbstractButton*, 4> cells_{};
  WebcamStyle::Corner selection_ = WebcamStyle::Corner::bottomRight;
};

}  // namespace brimlet
