#pragma once

#include <QWidget>

namespace brimlet {

// A 1-pixel line in the separator colour, across (horizontal) or along (vertical) its parent.
class Divider : public QWidget {
  Q_OBJECT

 public:
  Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace brimlet
