#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace brimlet {

// The editor window's trailing column: a divider and the inspector at its own width. Showing
// and hiding it slides the inspector in from, and out to, the trailing edge while the player
// beside it gives up or takes back the room.
class InspectorColumn : public QWidget {
  Q_OBJECT

 public:
  static constexpr int slideMs = 200;

  InspectorColumn(QWidget* inspector, QWidget* parent = nullptr);

  // `animated` slides; otherwise the column takes its place at once.
  void setShown(bool shown, bool animated);
  bool isShown() const { return shown_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int fullWidth() const;
  void place();

  QWidget* divider_;
  QWidget* inspector_;
  bool shown_ = true;
  QVariantAnimation slide_;
};

}  // namespace brimlet
