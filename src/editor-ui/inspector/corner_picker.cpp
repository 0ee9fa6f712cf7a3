#include "editor-ui/inspector/corner_picker.h"

#include <QGridLayout>

#include "editor-ui/inspector/picker_cell.h"

namespace brimlet {

namespace {

constexpr const char* cornerNames[] = {"topLeft", "topRight", "bottomLeft", "bottomRight"};

}  // namespace

CornerPicker::CornerPicker(std::function<void(WebcamStyle::Corner)> select, QWidget* parent)
    : QWidget(parent) {
  setFixedSize(sizeHint());
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(3, 3, 3, 3);
  grid->setSpacing(3);
  for (int i = 0; i < 4; ++i) {
    auto* cell = new PickerCell(5, this);
    cell->setAccessibleName(QString::fromLatin1(cornerNames[i]));
    const auto corner = static_cast<WebcamStyle::Corner>(i);
    connect(cell, &QAbstractButton::clicked, this, [select, corner] { select(corner); });
    grid->addWidget(cell, i / 2, i % 2);
    cells_[i] = cell;
  }
  setSelection(selection_);
}

void CornerPicker::setSelection(WebcamStyle::Corner corner) {
  selection_ = corner;
  for (int i = 0; i < 4; ++i) {
    static_cast<PickerCell*>(cells_[i])->setChosen(i == static_cast<int>(corner));
  }
}

void CornerPicker::paintEvent(QPaintEvent*) { paintPickerTrack(this); }

}  // namespace brimlet
