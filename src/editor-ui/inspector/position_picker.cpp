#include "editor-ui/inspector/position_picker.h"

#include <QGridLayout>

#include "editor-ui/inspector/inspector_summaries.h"
#include "editor-ui/inspector/picker_cell.h"
#include "ui/hover_hint.h"

namespace brimlet {

PositionPicker::PositionPicker(std::function<void(Position)> select, QWidget* parent)
    : QWidget(parent) {
  setFixedSize(sizeHint());
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(3, 3, 3, 3);
  grid->setSpacing(3);
  for (int i = 0; i < 9; ++i) {
    const auto position = static_cast<Position>(i);
    auto* cell = new PickerCell(4, this);
    const QString name = positionName(position);
    cell->setAccessibleName(name);
    hoverHint(cell, name);
    connect(cell, &QAbstractButton::clicked, this, [select, position] { select(position); });
    grid->addWidget(cell, i / 3, i % 3);
    cells_[i] = cell;
  }
  setSelection(selection_);
}

void PositionPicker::setSelection(Position position) {
  selection_ = position;
  for (int i = 0; i < 9; ++i) {
    static_cast<PickerCell*>(cells_[i])->setChosen(i == static_cast<int>(position));
  }
}

void PositionPicker::paintEvent(QPaintEvent*) { paintPickerTrack(this); }

}  // namespace brimlet
