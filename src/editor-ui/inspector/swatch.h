#pragma once

#include <QAbstractButton>
#include <QBrush>

namespace brimlet {

// A selectable colour or gradient tile: a rounded square filled with its brush (a gradient in
// object-bounding coordinates spans the tile), a faint border, and a ring in the accent colour
// around it while selected. Its name is its hover hint and accessible name.
class Swatch : public QAbstractButton {
  Q_OBJECT

 public:
  Swatch(QBrush fill, const QString& name, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  const QString& name() const { return name_; }

  QSize sizeHint() const override { return {38, 38}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QBrush fill_;
  QString name_;
  bool selected_ = false;
};

}  // namespace brimlet
