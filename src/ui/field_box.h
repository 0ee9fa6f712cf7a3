#pragma once

#include <QWidget>

class QHBoxLayout;

namespace brimlet {

// A rounded box of fixed height holding one row of controls: the input
// fields of the record page. Its content sits in contentLayout() (8 pixels
// apart, 12 pixels in from each side, vertically centred); the box keeps its
// height whatever the content's natural height, and a click anywhere in it
// that no control takes is the box's own.
class FieldBox : public QWidget {
  Q_OBJECT

 public:
  explicit FieldBox(int height, QWidget* parent = nullptr);

  QHBoxLayout* contentLayout() const { return layout_; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool insideShape(const QPointF& point) const;

  QHBoxLayout* layout_;
  bool pressed_ = false;
};

}  // namespace brimlet
