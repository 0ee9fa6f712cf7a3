#pragma once

#include <QAbstractButton>

namespace brimlet {

// One cell of the inspector's small grid pickers (the webcam's corner, the keystrokes'
// position): a rounded face that fills the cell and takes clicks over its whole area, in the
// accent colour when chosen, else faint. Its hover hint and accessible name are set by the
// picker; a chosen cell carries the description "selected".
class PickerCell : public QAbstractButton {
  Q_OBJECT

 public:
  PickerCell(double cornerRadius, QWidget* parent);

  void setChosen(bool chosen);
  bool isChosen() const { return chosen_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  double cornerRadius_;
  bool chosen_ = false;
};

// The faint rounded track under a grid picker's cells.
void paintPickerTrack(QWidget* picker);

}  // namespace brimlet
