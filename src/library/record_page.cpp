#include "library/record_page.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "capture/recording_controller.h"
#include "library/recent_list_view.h"
#include "library/record_controls.h"
#include "library/record_setup.h"
#include "library/recording_item_actions.h"
#include "library/section_label.h"
#include "model/app_settings.h"
#include "ui/desktop_font.h"
#include "ui/palette_colors.h"

namespace brimlet {

namespace {

constexpr int columnWidth = 420;

// The height of the setup group with the live preview, the name field and the device row, the
// tallest face of the column's top, as captioned fields of their heights.
int setupGroupHeight() {
  int height = 0;
  for (const int field :
       {LivePreviewCard::rowHeight, NameField::boxHeight, ControlPill::pillHeight}) {
    auto* content = new QWidget;
    content->setFixedHeight(field);
    const CaptionedField captioned(QStringLiteral("Name"), content);
    height += captioned.sizeHint().height();
  }
  return height + 2 * 16;
}

}  // namespace

RecordPage::RecordPage(RecordingController& controller, OpenSettings openSettings, EditAction edit,
                       Stores stores, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      openSettings_(std::move(openSettings)),
      edit_(edit),
      stores_(std::move(stores)),
      actions_(new RecordingItemActions(controller, std::move(edit), this)) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(28, 28, 28, 28);
  page->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Record"));
  QFont titleFont = title->font();
  titleFont = desktopFont(titleFont, 20);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  page->addWidget(title);
  // The column between the title and the folder line scrolls when a
  // preview, a banner, an error and the last recording together do not
  // fit into the window's fixed height.
  scroll_ = new QScrollArea;
  QScrollArea* scroll = scroll_;
  scroll->setFrameShape(QFrame::NoFrame);
  // Its controls take the focus, not the column around them.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  middle_ = new QWidget;
  QWidget* middle = middle_;
  middle->setAutoFillBackground(false);
  auto* middleLayout = new QVBoxLayout(middle);
  middleLayout->setContentsMargins(0, 0, 0, 0);
  middleLayout->setSpacing(0);
  middleLayout->addSpacing(16);
  middleLayout->addStretch(1);

  auto* content = new QWidget;
  // As described, grown with the desktop's font, and wide enough for the
  // sound and camera pills' texts.
  content->setFixedWidth(std::max(textRoom(columnWidth), DeviceControls::reservedWidth()));
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(16);
  banner_ = new PermissionBanner([this] {
    if (openSettings_) openSettings_(SettingsPage::permissions);
  });
  recordArea_ = new RecordArea(controller_, stores_.shortcuts);
  error_ = new QLabel;
  error_->setWordWrap(true);
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont callout = error_->font();
  callout = desktopFont(callout, 12);
  error_->setFont(callout);
  QPalette red = error_->palette();
  red.setColor(QPalette::WindowText, systemRedColor(red));
  error_->setPalette(red);

  lastRow_ = new RecentListView(*actions_);
  lastRow_->setObjectName(QStringLiteral("lastRecording"));
  lastRow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lastRow_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lastRow_->setFixedHeight(48);
  auto* pulled = new QWidget;
  auto* pulledLayout = new QHBoxLayout(pulled);
  pulledLayout->setContentsMargins(0, 0, 0, 0);
  pulledLayout->addWidget(lastRow_);
  lastField_ = new QWidget;
  auto* lastLayout = new QVBoxLayout(lastField_);
  lastLayout->setContentsMargins(0, 8, 0, 0);
  lastLayout->addWidget(new CaptionedField(QStringLiteral("Last recording"), pulled));

  column_->addWidget(banner_);
  column_->addWidget(recordArea_);
  column_->addWidget(error_);
  column_->addWidget(lastField_);
  middleLayout->addWidget(content, 0, Qt::AlignHCenter);
  middleLayout->addStretch(1);
  middleLayout->addSpacing(16);
  scroll->setWidget(middle);
  // Sized here rather than by the scroll area, which would squeeze the
  // column below its natural height before it scrolls.
  scroll->viewport()->installEventFilter(this);
  middle->installEventFilter(this);
  page->addWidget(scroll, 1);
  folderLine_ = new FolderLine(controller_);
  page->addWidget(folderLine_);

  connect(&controller_, &RecordingController::stateChanged, this, [this] {
    rebuildSetup();
    refreshBanner();
    refreshLastRecording();
  });
  connect(&controller_, &RecordingController::pickedSourceChanged, this, &RecordPage::rebuildSetup);
  connect(&controller_.settings(), &AppSettings::showsLivePreviewChanged, this,
          &RecordPage::rebuildSetup);
  for (auto signal : {&RecordingController::recordsSystemAudioChanged,
                      &RecordingController::hasScreenRecordingChanged,
                      &RecordingController::hasInputMonitoringChanged}) {
    connect(&controller_, signal, this, &RecordPage::refreshBanner);
  }
  connect(&controller_, &RecordingController::errorMessageChanged, this, &RecordPage::refreshError);
  connect(&controller_, &RecordingController::lastRecordedFolderChanged, this,
          &RecordPage::refreshLastRecording);
  connect(&controller_, &RecordingController::recentsChanged, this,
          &RecordPage::refreshLastRecording);
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && isVisible()) controller_.refresh();
          });
  rebuildSetup();
  refreshBanner();
  refreshError();
  refreshLastRecording();
}

RecordPage::~RecordPage() = default;

QSize RecordPage::minimumSizeHint() const {
  const QWidget* content = column_->parentWidget();
  int column = column_->hasHeightForWidth() ? column_->totalHeightForWidth(content->width())
                                            : column_->totalSizeHint().height();
  for (const QWidget* kept : std::initializer_list<const QWidget*>{banner_, lastField_}) {
    if (kept->isHidden()) column += column_->spacing() + kept->sizeHint().height();
  }
  if (setup_ == nullptr) column += column_->spacing() + setupGroupHeight();
  const QMargins margins = layout()->contentsMargins();
  const int height = margins.top() + margins.bottom() + layout()->itemAt(0)->sizeHint().height() +
                     2 * 16 + column + folderLine_->sizeHint().height();
  return {content->width() + margins.left() + margins.right(), height};
}

std::optional<RecentRecording> RecordPage::lastRecording(const RecordingController& controller) {
  const auto& last = controller.lastRecordedFolder();
  if (!last) return std::nullopt;
  const std::filesystem::path wanted = standardizedPath(*last);
  for (const RecentRecording& recording : controller.recents()) {
    if (standardizedPath(recording.folder) == wanted) return recording;
  }
  return std::nullopt;
}

bool RecordPage::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == scroll_->viewport() && event->type() == QEvent::Resize) ||
      (watched == middle_ && event->type() == QEvent::LayoutRequest)) {
    const QSize room = scroll_->viewport()->size();
    // Wrapped texts (the banner, an error) make the column as tall as its
    // fixed width needs, which the layout around it would otherwise squeeze
    // out of the preview above them.
    QWidget* content = column_->parentWidget();
    content->setMinimumHeight(column_->hasHeightForWidth()
                                  ? column_->totalHeightForWidth(content->width())
                                  : column_->totalSizeHint().height());
    middle_->resize(room.width(), std::max(room.height(), middle_->sizeHint().height()));
    // The window around may grow to show the column whole.
    if (watched == middle_) updateGeometry();
  }
  return QWidget::eventFilter(watched, event);
}

void RecordPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  controller_.refresh();
  // No field holds the keyboard when the page opens.
  QTimer::singleShot(0, this, [this] {
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
      focused->clearFocus();
    }
  });
}

void RecordPage::rebuildSetup() {
  const bool idle = controller_.state().is(RecordingState::Case::idle);
  const bool picked = controller_.pickedSource().has_value();
  const bool live = controller_.settings().showsLivePreview();
  // The parts are kept while what they show stays the same kind, so that a
  // running preview is not restarted by a store of the same source.
  const bool wantsStatus = !idle;
  const bool wantsSetup = idle && picked;
  if (wantsStatus == (status_ != nullptr) && wantsSetup == (nameField_ != nullptr) &&
      (!wantsSetup || live == (previewCard_ != nullptr))) {
    return;
  }
  delete setup_;
  setup_ = nullptr;
  status_ = nullptr;
  sourceField_ = nullptr;
  previewCard_ = nullptr;
  nameField_ = nullptr;
  devices_ = nullptr;
  if (!wantsStatus && !wantsSetup) return;
  setup_ = new QWidget;
  auto* group = new QVBoxLayout(setup_);
  group->setContentsMargins(0, 0, 0, 0);
  group->setSpacing(16);
  if (wantsStatus) {
    status_ = new RecordingStatus(controller_);
    group->addWidget(status_);
  } else {
    if (live) {
      previewCard_ = new LivePreviewCard(controller_, stores_.looks);
      group->addWidget(previewCard_);
    } else {
      sourceField_ = new SourceField(controller_);
      group->addWidget(sourceField_);
    }
    nameField_ = new NameField(controller_);
    devices_ = new DeviceControls(controller_, stores_.devices);
    group->addWidget(nameField_);
    group->addWidget(devices_);
  }
  column_->insertWidget(0, setup_);
}

void RecordPage::refreshBanner() {
  const std::optional<QString> problem =
      permissionProblem(controller_.recordsSystemAudio(), controller_.hasScreenRecording(),
                        controller_.hasInputMonitoring());
  const bool shown = problem && controller_.state().is(RecordingState::Case::idle);
  banner_->setText(problem.value_or(QString()));
  banner_->setVisible(shown);
}

void RecordPage::refreshError() {
  const auto& message = controller_.errorMessage();
  error_->setText(message ? QString::fromStdString(*message) : QString());
  error_->setVisible(message.has_value());
}

void RecordPage::refreshLastRecording() {
  std::optional<RecentRecording> last;
  if (controller_.state().is(RecordingState::Case::idle)) last = lastRecording(controller_);
  lastField_->setVisible(last.has_value());
  lastRow_->setRecordings(last ? std::vector<RecentRecording>{*last}
                               : std::vector<RecentRecording>{});
}

}  // namespace brimlet
