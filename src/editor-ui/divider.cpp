#include "editor-ui/divider.h"

#include <QPainter>

#include "ui/palette_colors.h"

namespace brimlet {

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
  if (orientation == Qt::Horizontal) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
}

void Divider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The separator colour is translucent: over the window colour it reads the same everywhere.
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.fillRect(rect(), separatorColor(palette()));
}

}  // namespace brimlet
