#include "library/main_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "capture/recording_controller.h"
#include "library/library_page.h"
#include "library/main_sidebar.h"
#include "library/record_page.h"
#include "ui/desktop_font.h"
#include "ui/hover_hint.h"
#include "ui/keyboard_reach.h"
#include "ui/main_navigation.h"
#include "ui/palette_colors.h"
#include "ui/plain_hand_button.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

// The round button that closes the settings: "xmark" in a 28-pixel circle
// on the window colour with a hairline border.
class CloseSettingsButton : public PlainHandButton {
 public:
  explicit CloseSettingsButton(QWidget* parent) : PlainHandButton(parent) {
    setFixedSize(28, 28);
    setAccessibleName(QStringLiteral("Close Settings"));
    hoverHint(this, QStringLiteral("Close Settings (Esc)"));
    setShortcut(QKeySequence(Qt::Key_Escape));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) painter.setOpacity(0.6);
    painter.setPen(QPen(separatorColor(palette()), 1));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    symbolIcon("xmark", secondaryTextColor(palette()))
        .paint(&painter, QRect(width() / 2 - 5, height() / 2 - 5, 11, 11));
  }
  bool hitButton(const QPoint& pos) const override {
    const QPointF centre = QRectF(rect()).center();
    const QPointF offset = QPointF(pos) - centre;
    return offset.x() * offset.x() + offset.y() * offset.y() <= 14.0 * 14.0;
  }
};

}  // namespace

MainWindow::MainWindow(RecordingController& controller, Services services, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      services_(std::move(services)),
      sidebar_(new Sidebar(controller, services_.navigation, services_.updates, services_.quit)),
      area_(new QWidget) {
  setWindowTitle(QStringLiteral("Brimlet"));
  setFixedSize(std::max(textRoom(fixedWidth),
                        sidebar_->width() + LibraryPage::cardsWidth(controller.settings())),
               textRoom(fixedHeight));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(sidebar_);
  row->addWidget(area_, 1);
  auto* areaLayout = new QVBoxLayout(area_);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  areaLayout->setSpacing(0);
  area_->installEventFilter(this);
  // Tab reads the sidebar, then the page (its close button first), as the
  // eye does; parts of a page made later (a take's setup) take their place
  // in the line.
  tabOrder_ = new ReadingTabOrder({sidebar_, area_}, {area_}, this);

  connect(&services_.navigation, &MainNavigation::pageChanged, this, &MainWindow::showCurrentPage);
  connect(&services_.navigation, &MainNavigation::showsSettingsChanged, this,
          &MainWindow::showCurrentPage);
  showCurrentPage();
}

MainWindow::~MainWindow() = default;

void MainWindow::openSettings(std::optional<SettingsPage> page) {
  if (page) services_.navigation.setSettingsPage(*page);
  services_.navigation.setShowsSettings(true);
}

void MainWindow::openEditor(const std::filesystem::path& recordingFolder) {
  if (services_.openEditor) services_.openEditor(recordingFolder);
}

RecordPage* MainWindow::recordPage() const { return qobject_cast<RecordPage*>(page_); }

LibraryPage* MainWindow::libraryPage() const { return qobject_cast<LibraryPage*>(page_); }

void MainWindow::showCurrentPage() {
  const MainNavigation& navigation = services_.navigation;
  const Shown wanted = navigation.showsSettings()                           ? Shown::settings
                       : navigation.page() == MainNavigation::Page::library ? Shown::library
                                                                            : Shown::record;
  if (wanted == shown_) return;
  shown_ = wanted;
  delete page_;
  page_ = nullptr;
  delete closeSettings_;
  closeSettings_ = nullptr;
  const auto edit = [this](const std::filesystem::path& folder) { openEditor(folder); };
  switch (wanted) {
    case Shown::settings:
      page_ = services_.makeSettingsView ? services_.makeSettingsView() : new QWidget;
      break;
    case Shown::library:
      page_ = new LibraryPage(controller_, edit);
      break;
    case Shown::record:
    case Shown::none:
      page_ = new RecordPage(controller_,
                             [this](std::optional<SettingsPage> page) { openSettings(page); }, edit,
                             {services_.looks, services_.shortcuts, services_.devices});
      break;
  }
  area_->layout()->addWidget(page_);
  fitPage();
  if (wanted == Shown::settings) {
    closeSettings_ = new CloseSettingsButton(area_);
    connect(closeSettings_, &QAbstractButton::clicked, this,
            [this] { services_.navigation.setShowsSettings(false); });
    placeCloseButton();
    closeSettings_->show();
    closeSettings_->raise();
  }
  tabOrder_->queue();
}

void MainWindow::placeCloseButton() {
  if (closeSettings_ == nullptr) return;
  closeSettings_->move(area_->width() - 20 - closeSettings_->width(), 18);
}

void MainWindow::fitPage() {
  if (page_ == nullptr) return;
  const QSize page = page_->minimumSizeHint();
  const QSize wanted = size().expandedTo(QSize(sidebar_->width() + page.width(), page.height()));
  if (wanted != size()) setFixedSize(wanted);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A page whose needs change asks its parent, the area, to lay it out anew.
  if (watched == area_ && event->type() == QEvent::LayoutRequest) fitPage();
  if (watched == area_ && event->type() == QEvent::Resize) placeCloseButton();
  return QWidget::eventFilter(watched, event);
}

}  // namespace brimlet
