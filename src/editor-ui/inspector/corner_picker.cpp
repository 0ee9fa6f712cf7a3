#include "editor-ui/inspector/corner_picker.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

#include "app/hand_cursor.h"
#include "app/palette_colors.h"

namespace brimlet {

namespace {

constexpr const char* cornerNames[] = {"topLeft", "topRight", "bottomLeft", "bottomRight"};

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

class CornerCell : public QAbstractButton {
 public:
  explicit CornerCell(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(false);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    handCursor(this);
  }

  void setChosen(bool chosen) {
    if (chosen_ == chosen) return;
    chosen_ = chosen;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    const QColor color =
        chosen_ ? accentColor(palette()) : withAlpha(palette().color(QPalette::WindowText), 0.12);
    painter.fillPath(path, isDown() ? withAlpha(color, color.alphaF() * 0.7) : color);
  }

 private:
  bool chosen_ = false;
};

}  // namespace

CornerPicker::CornerPicker(std::function<void(WebcamStyle::Corner)> select, QWidget* parent)
    : QWidget(parent) {
  setFixedSize(sizeHint());
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(3, 3, 3, 3);
  grid->setSpacing(3);
  for (int i = 0; i < 4; ++i) {
    auto* cell = new CornerCell(this);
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
    const bool chosen = i == static_cast<int>(corner);
    static_cast<CornerCell*>(cells_[i])->setChosen(chosen);
    cells_[i]->setAccessibleDescription(chosen ? QStringLiteral("selected") : QString());
  }
}

void CornerPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(path, withAlpha(palette().color(QPalette::WindowText), 0.07));
}

}  // namespace brimlet
