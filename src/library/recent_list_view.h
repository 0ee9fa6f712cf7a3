#pragma once

#include <QListView>
#include <vector>

#include "library/library_sort.h"
#include "model/recent_recording.h"

namespace brimlet {

class RecentItemDelegate;
class RecordingItemActions;
class RecordingListModel;

// Recordings as list rows or grid cards (RecentItemDelegate) over a
// RecordingListModel, with the item menu on a right click and the hovered
// item's buttons, both carried out by `actions`. Main thread only.
class RecentListView : public QListView {
  Q_OBJECT

 public:
  // `actions` must outlive the view.
  explicit RecentListView(RecordingItemActions& actions, QWidget* parent = nullptr);

  void setRecordings(std::vector<RecentRecording> recordings);
  const std::vector<RecentRecording>& recordings() const;

  void setLibraryLayout(LibraryLayout layout);
  LibraryLayout libraryLayout() const { return layout_; }

  RecentItemDelegate* delegate() const { return delegate_; }
  // The width of the grid's three columns when each card is `cardWidth`.
  static int gridWidthFor(int cardWidth);
  RecordingListModel* listModel() const { return model_; }

 protected:
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void updateGridSize();
  // Items that left the view forget that their thumbnail failed, so that
  // they ask again when they come back (also when the view shows again).
  void forgetFailuresOutOfView();

  RecordingItemActions& actions_;
  RecordingListModel* model_;
  RecentItemDelegate* delegate_;
  LibraryLayout layout_ = LibraryLayout::list;
};

}  // namespace brimlet
