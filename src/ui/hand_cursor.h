#pragma once

#include <QObject>

class QWidget;

namespace brimlet {

// Shows the pointing hand over a widget while it is enabled, and the
// default pointer while it is disabled; follows the widget's enabled state
// as it changes. Owned by the widget.
class HandCursor : public QObject {
  Q_OBJECT

 public:
  explicit HandCursor(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply();

  QWidget* widget_;
};

// Gives `widget` a HandCursor (once; later calls do nothing).
void handCursor(QWidget* widget);

}  // namespace brimlet
