#pragma once

#include <QImage>
#include <QStyledItemDelegate>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>

#include "base/async_task.h"
#include "library/library_sort.h"
#include "model/recent_recording.h"

class QAbstractItemView;

namespace brimlet {

class RecordingListModel;

// Draws the library's recordings as list rows (56 × 32 thumbnail, name and
// subtitle, 48 pixels high) or grid cards (16:9 picture with its duration
// badge, name and age), the hover background, and on the hovered item its
// action buttons, whose clicks it reports. Thumbnails are asked of
// RecordingThumbnails::shared() when an item is first painted, so only
// visible items load them; a failed one is asked again after forget().
class RecentItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  enum class Action { edit, exportRecording, reveal, trash };

  RecentItemDelegate(QAbstractItemView* view, RecordingListModel* model);

  void setLayout(LibraryLayout layout);
  LibraryLayout layout() const { return layout_; }
  // The width of one card, without the gap between columns.
  void setCardWidth(int width);
  int cardHeight() const;
  // Whether the export actions are disabled: while any export runs.
  void setExportRunning(std::function<bool()> running) { exportRunning_ = std::move(running); }

  // Drops what is known of failed thumbnails, so they are asked again.
  void forgetFailures() { failed_.clear(); }
  // Drops it for every recording but `shown` (the items in view): an item
  // asks again when it comes back into view, while one that stays in view
  // does not ask over and over.
  void forgetFailuresExcept(const std::vector<RecentRecording>& shown);
  bool hasFailures() const { return !failed_.empty(); }
  // Whether the thumbnail of `recording` in the current layout failed and
  // is not being asked again.
  bool thumbnailFailed(const RecentRecording& recording) const;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // Where the hovered item of `rect` draws each action, in Action order.
  std::vector<QRect> actionRects(const QRect& rect) const;
  // The width the name of an item of `rect` has, while it is not hovered.
  int nameRoom(const QRect& rect) const;
  // The width of a card whose name has `nameWidth`.
  static int cardWidthFor(int nameWidth);
  // The hover hint of the action at `point` of the hovered item of `rect`;
  // empty elsewhere.
  QString actionHint(const QRect& rect, QPoint point) const;

 signals:
  void actionTriggered(brimlet::RecentItemDelegate::Action action, const QModelIndex& index);

 private:
  const QImage* thumbnail(const RecentRecording& recording) const;
  Task<void> loadThumbnail(std::string key, std::filesystem::path folder, QSize size) const;
  std::string thumbnailKey(const RecentRecording& recording) const;
  void paintRow(QPainter* painter, const QStyleOptionViewItem& option,
                const RecentRecording& recording, bool hovered) const;
  void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                 const RecentRecording& recording, bool hovered) const;
  void paintActions(QPainter* painter, const QStyleOptionViewItem& option) const;
  bool exportRunning() const { return exportRunning_ && exportRunning_(); }

  QAbstractItemView* view_;
  RecordingListModel* model_;
  LibraryLayout layout_ = LibraryLayout::list;
  int cardWidth_ = 180;
  std::function<bool()> exportRunning_;
  // By "<folder>|<width>"; filled as the answers come in on the main thread.
  mutable std::unordered_map<std::string, QImage> thumbnails_;
  mutable std::set<std::string> pending_;
  mutable std::set<std::string> failed_;
};

}  // namespace brimlet
