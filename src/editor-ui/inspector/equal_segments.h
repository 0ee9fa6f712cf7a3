#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace brimlet {

// An equal-width segmented picker: one segment per title, in order, on a faint rounded track;
// the selected one is raised on a card of the window colour. Pressing a segment reports its
// index and changes nothing else: the owner changes the model and pushes the new selection
// back with setSelection, so the picker shows only what its owner read.
class EqualSegments : public QWidget {
  Q_OBJECT

 public:
  explicit EqualSegments(const QStringList& titles, QWidget* parent = nullptr);

  // -1 selects none.
  void setSelection(int index);
  int selection() const { return selection_; }
  QAbstractButton* segment(int index) const { return segments_.at(index); }
  int count() const { return static_cast<int>(segments_.size()); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // A person pressed the segment, whether or not it was the selected one.
  void selected(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QAbstractButton*> segments_;
  int selection_ = -1;
};

}  // namespace brimlet
