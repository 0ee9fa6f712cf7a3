#pragma once

#include <QLabel>

namespace brimlet {

// A text on one line, shortened with an ellipsis (at its end unless told
// otherwise) when it does not fit; it asks for no width of its own, but
// its size hint is what the whole text needs. text() stays the whole
// text; displayedText() is what shows.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}
  ElidedLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {}
  explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr)
      : QLabel(parent), mode_(mode) {}

  QString displayedText() const;
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode mode_ = Qt::ElideRight;
};

}  // namespace brimlet
