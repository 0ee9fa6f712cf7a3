#include "library/recent_list_view.h"

#include <QEvent>
#include <QMenu>
#include <QStyle>
#include <QTimer>

#include "library/recent_item_delegate.h"
#include "library/recording_item_actions.h"
#include "library/recording_list_model.h"
#include "ui/hover_hint.h"

namespace brimlet {

namespace {

// Between the grid's columns.
constexpr int columnGap = 12;

}  // namespace

RecentListView::RecentListView(RecordingItemActions& actions, QWidget* parent)
    : QListView(parent), actions_(actions), model_(new RecordingListModel(this)) {
  setModel(model_);
  delegate_ = new RecentItemDelegate(this, model_);
  delegate_->setExportRunning([this] { return actions_.exportRunning(); });
  setItemDelegate(delegate_);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setUniformItemSizes(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  viewport()->setAutoFillBackground(false);
  QPalette colors = palette();
  colors.setColor(QPalette::Base, Qt::transparent);
  setPalette(colors);
  hoverHint(viewport(), {})->setTextAt([this](QPoint point) {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? delegate_->actionHint(visualRect(index), point) : QString();
  });
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return;
    const RecentRecording recording = model_->recording(index);
    QMenu menu(this);
    actions_.fillItemMenu(menu, recording);
    menu.exec(viewport()->mapToGlobal(point));
  });
  connect(delegate_, &RecentItemDelegate::actionTriggered, this,
          [this](RecentItemDelegate::Action action, const QModelIndex& index) {
            if (!index.isValid()) return;
            const RecentRecording recording = model_->recording(index);
            switch (action) {
              case RecentItemDelegate::Action::edit:
                actions_.edit(recording);
                break;
              case RecentItemDelegate::Action::exportRecording:
                actions_.exportRecording(recording);
                break;
              case RecentItemDelegate::Action::reveal:
                actions_.reveal(recording);
                break;
              case RecentItemDelegate::Action::trash:
                // After the click has been handled by the view.
                QTimer::singleShot(0, &actions_,
                                   [this, recording] { actions_.askToTrash(recording); });
                break;
            }
          });
  connect(&actions_, &RecordingItemActions::rescanned, this, [this] {
    delegate_->forgetFailures();
    viewport()->update();
  });
}

void RecentListView::setRecordings(std::vector<RecentRecording> recordings) {
  model_->setRecordings(std::move(recordings));
}

const std::vector<RecentRecording>& RecentListView::recordings() const {
  return model_->recordings();
}

void RecentListView::setLibraryLayout(LibraryLayout layout) {
  layout_ = layout;
  delegate_->setLayout(layout);
  if (layout == LibraryLayout::grid) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setSpacing(0);
    updateGridSize();
  } else {
    setViewMode(QListView::ListMode);
    setWrapping(false);
    setGridSize({});
  }
  doItemsLayout();
  viewport()->update();
}

bool RecentListView::viewportEvent(QEvent* event) {
  // The cards share the viewport's width in three columns.
  if (event->type() == QEvent::Resize) {
    updateGridSize();
    forgetFailuresOutOfView();
  }
  // Its page was left or its window hidden: every item comes into view
  // again when it shows.
  if (event->type() == QEvent::Hide) delegate_->forgetFailuresExcept({});
  return QListView::viewportEvent(event);
}

int RecentListView::gridWidthFor(int cardWidth) { return 3 * (cardWidth + columnGap) + 1; }

void RecentListView::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  forgetFailuresOutOfView();
}

void RecentListView::forgetFailuresOutOfView() {
  if (!delegate_->hasFailures()) return;
  std::vector<RecentRecording> shown;
  const QRect area = viewport()->rect();
  for (int row = 0; row < model_->rowCount(); ++row) {
    const QModelIndex index = model_->index(row, 0);
    if (visualRect(index).intersects(area)) shown.push_back(model_->recording(index));
  }
  delegate_->forgetFailuresExcept(shown);
}

void RecentListView::updateGridSize() {
  if (layout_ != LibraryLayout::grid) return;
  // The list lays its items out as if a scroll bar showed while one may come.
  const int available =
      viewport()->width() - (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
                                 ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)
                                 : 0);
  // The last column ends a pixel short of the edge, or the list wraps it.
  const int column = std::max((available - 1) / 3, 10 + columnGap);
  delegate_->setCardWidth(column - columnGap);
  setGridSize({column, delegate_->cardHeight() + 16});
}

}  // namespace brimlet
