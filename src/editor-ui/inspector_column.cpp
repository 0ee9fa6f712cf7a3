#include "editor-ui/inspector_column.h"

#include <QResizeEvent>

#include "editor-ui/divider.h"

namespace brimlet {

InspectorColumn::InspectorColumn(QWidget* inspector, QWidget* parent)
    : QWidget(parent), divider_(new Divider(Qt::Vertical, this)), inspector_(inspector) {
  inspector_->setParent(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setFixedWidth(fullWidth());
  // Response 0.2 s with little bounce: an ease-out of the same length.
  slide_.setDuration(slideMs);
  slide_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&slide_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setFixedWidth(value.toInt()); });
  connect(&slide_, &QVariantAnimation::finished, this, [this] {
    if (!shown_) hide();
  });
  place();
}

int InspectorColumn::fullWidth() const { return 1 + inspector_->sizeHint().width(); }

void InspectorColumn::setShown(bool shown, bool animated) {
  if (shown == shown_ && slide_.state() != QAbstractAnimation::Running) {
    setVisible(shown);
    if (shown) setFixedWidth(fullWidth());
    return;
  }
  shown_ = shown;
  slide_.stop();
  if (!animated) {
    setFixedWidth(shown ? fullWidth() : 0);
    setVisible(shown);
    return;
  }
  show();
  slide_.setStartValue(width());
  slide_.setEndValue(shown ? fullWidth() : 0);
  slide_.start();
}

void InspectorColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void InspectorColumn::place() {
  // The inspector keeps its width and hangs from the column's leading edge, so that a narrow
  // column shows its leading part, as if it slid in from the trailing edge.
  const int inspectorWidth = inspector_->sizeHint().width();
  divider_->setGeometry(0, 0, 1, height());
  inspector_->setGeometry(1, 0, inspectorWidth, height());
}

}  // namespace brimlet
