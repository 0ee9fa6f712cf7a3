#include "app/source_picker_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "base/async_task.h"
#include "capture/source_picker.h"
#include "ui/hover_hint.h"

namespace brimlet {
namespace {

using platform::ContentFilter;

constexpr QSize kThumbnailSize(192, 108);
constexpr int kIdRole = Qt::UserRole;
constexpr int kIsDisplayRole = Qt::UserRole + 1;

// A dark frame with the picture centred in it, so that every item is the
// same size whatever the shape of its source.
QPixmap framed(const QImage& image) {
  QPixmap pixmap(kThumbnailSize);
  pixmap.fill(QColor(40, 40, 40));
  if (!image.isNull()) {
    QPainter painter(&pixmap);
    const QImage fitted =
        image.scaled(kThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((kThumbnailSize.width() - fitted.width()) / 2,
                      (kThumbnailSize.height() - fitted.height()) / 2, fitted);
  }
  return pixmap;
}

}  // namespace

SourcePickerDialog::SourcePickerDialog(platform::ShareableContent content, QWidget* parent)
    : QDialog(parent), content_(std::move(content)) {
  setWindowTitle(tr("Choose What to Record"));
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(tr("Choose a display or a window to record."), this);
  layout->addWidget(hint);

  list_ = new QListWidget(this);
  list_->setViewMode(QListView::IconMode);
  list_->setIconSize(kThumbnailSize);
  list_->setMovement(QListView::Static);
  list_->setResizeMode(QListView::Adjust);
  list_->setWordWrap(true);
  list_->setUniformItemSizes(true);
  list_->setGridSize(QSize(kThumbnailSize.width() + 24, kThumbnailSize.height() + 48));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(list_, 1);
  // A long window title is cut under its picture; the hint shows it whole.
  hoverHint(list_->viewport(), {})->setTextAt([this](QPoint point) {
    const QListWidgetItem* item = list_->itemAt(point);
    return item != nullptr ? item->text() : QString();
  });

  const QPixmap blank = framed({});
  auto add = [&](const ContentFilter& filter, bool isDisplay) {
    const std::optional<PickedSource> picked = SourcePicker::makePickedSource(filter, content_);
    auto* item = new QListWidgetItem(QIcon(blank), QString::fromStdString(picked->title), list_);
    item->setData(kIdRole, isDisplay ? filter.displayID : filter.windowID);
    item->setData(kIsDisplayRole, isDisplay);
  };
  for (const platform::ShareableDisplay& display : content_.displays) {
    add(ContentFilter{ContentFilter::Style::display, display.displayID, 0, 1}, true);
  }
  for (const platform::ShareableWindow& window : content_.windows) {
    add(ContentFilter{ContentFilter::Style::window, 0, window.windowID, 1}, false);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  QPushButton* choose = buttons->addButton(tr("Choose"), QDialogButtonBox::AcceptRole);
  choose->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Return and a double click both activate the item under the keyboard.
  connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(list_, &QListWidget::currentItemChanged, this,
          [choose](QListWidgetItem* current) { choose->setEnabled(current != nullptr); });

  if (list_->count() > 0) list_->setCurrentRow(0);
  choose->setEnabled(list_->count() > 0);
  list_->setFocus();
  resize(4 * (kThumbnailSize.width() + 24) + 40, 3 * (kThumbnailSize.height() + 48) + 80);

  refresh_.setInterval(1000);
  connect(&refresh_, &QTimer::timeout, this, &SourcePickerDialog::refreshThumbnails);
  refresh_.start();
  refreshThumbnails();
}

SourcePickerDialog::~SourcePickerDialog() = default;

std::optional<ContentFilter> SourcePickerDialog::selectedFilter() const {
  const QListWidgetItem* item = list_->currentItem();
  if (item == nullptr || !item->isSelected()) return std::nullopt;
  const auto id = item->data(kIdRole).value<std::uint32_t>();
  if (item->data(kIsDisplayRole).toBool()) {
    return ContentFilter{ContentFilter::Style::display, id, 0, 1};
  }
  return ContentFilter{ContentFilter::Style::window, 0, id, 1};
}

Task<void> SourcePickerDialog::refreshThumbnails() {
  // Pictures are taken off the main thread; a refresh still running when
  // the next one is due lets that one pass.
  if (refreshing_) co_return;
  refreshing_ = true;
  auto taking = inBackground(this, WorkPoolName::thumbnails, [content = content_] {
    return platform::thumbnails(content, kThumbnailSize);
  });
  const std::vector<QImage> images = co_await taking;
  refreshing_ = false;
  for (int row = 0; row < list_->count() && row < static_cast<int>(images.size()); ++row) {
    if (!images[static_cast<std::size_t>(row)].isNull()) {
      list_->item(row)->setIcon(QIcon(framed(images[static_cast<std::size_t>(row)])));
    }
  }
}

DialogSourcePickerPresenter::DialogSourcePickerPresenter(Lister listContent)
    : listContent_(std::move(listContent)) {
  if (!listContent_) {
    listContent_ = [](const std::vector<std::uint32_t>& excluded) {
      return platform::shareableContent(excluded);
    };
  }
}

DialogSourcePickerPresenter::~DialogSourcePickerPresenter() { delete dialog_.data(); }

void DialogSourcePickerPresenter::present(const std::vector<std::uint32_t>& excludedWindows,
                                          std::function<void(SourcePickerOutcome)> done) {
  show(excludedWindows, std::move(done));
}

Task<void> DialogSourcePickerPresenter::show(std::vector<std::uint32_t> excludedWindows,
                                             std::function<void(SourcePickerOutcome)> done) {
  // Listing takes round trips to the display server: off the main thread.
  auto listing = inBackground(
      context_.get(), [lister = listContent_, excludedWindows] { return lister(excludedWindows); });
  std::optional<platform::ShareableContent> content = co_await listing;
  if (!content) {
    done(SourcePickerOutcome{SourcePickerOutcome::Kind::failed,
                             {},
                             {},
                             "no display server answers to list the displays and windows"});
    co_return;
  }
  auto* dialog = new SourcePickerDialog(std::move(*content));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog_ = dialog;
  // A dialog finishes again on every accept() or reject() after the first
  // (a double click both activates an item and double-clicks it): only the
  // first counts.
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, done = std::move(done)](int result) mutable {
                     if (!done) return;
                     SourcePickerOutcome outcome;
                     const std::optional<platform::ContentFilter> filter = dialog->selectedFilter();
                     if (result == QDialog::Accepted && filter) {
                       outcome.kind = SourcePickerOutcome::Kind::picked;
                       outcome.filter = *filter;
                       outcome.content = dialog->content();
                     }
                     std::exchange(done, nullptr)(std::move(outcome));
                   });
  dialog->show();
  raise();
}

void DialogSourcePickerPresenter::raise() {
  if (!dialog_) return;
  dialog_->raise();
  dialog_->activateWindow();
}

}  // namespace brimlet
