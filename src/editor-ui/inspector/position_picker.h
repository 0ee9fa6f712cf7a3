#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <functional>

#include "model/keystroke_style.h"

namespace brimlet {

// The three-by-three chooser of where the keystroke overlay sits: each cell stands where its
// position is in the picture, the chosen one in the accent colour, each with its position's
// name as hover hint and accessible name. Pressing a cell reports its position, also when it is
// the chosen one; the owner pushes the selection back from the model.
class PositionPicker : public QWidget {
  Q_OBJECT

 public:
  using Position = KeystrokeStyle::Position;

  explicit PositionPicker(std::function<void(Position)> select, QWidget* parent = nullptr);

  void setSelection(Position position);
  Position selection() const { return selection_; }
  // In the order of Position: rows from the top, cells from the left.
  QAbstractButton* cell(Position position) const { return cells_[static_cast<int>(position)]; }

  QSize sizeHint() const override { return {96, 60}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<QAbstractButton*, 9> cells_{};
  Position selection_ = Position::bottom;
};

}  // namespace brimlet
