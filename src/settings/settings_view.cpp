#include "settings/settings_view.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "model/app_settings.h"
#include "model/json_coding.h"
#include "settings/about_page.h"
#include "settings/agents_page.h"
#include "settings/export_page.h"
#include "settings/general_page.h"
#include "settings/keyboard_page.h"
#include "settings/permissions_page.h"
#include "settings/recording_page.h"
#include "settings/settings_form.h"
#include "settings/updates_page.h"
#include "ui/desktop_font.h"
#include "ui/global_hot_key.h"
#include "ui/main_navigation.h"
#include "ui/palette_colors.h"
#include "ui/shortcut_store.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

constexpr int kSidebarWidth = 200;

}  // namespace

SettingsView::SettingsView(Stores stores, QWidget* parent)
    : QWidget(parent),
      stores_(std::move(stores)),
      sidebar_(new QListWidget(this)),
      header_(new QLabel(this)),
      scroll_(new QScrollArea(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  sidebar_->setFixedWidth(kSidebarWidth);
  sidebar_->setFrameShape(QFrame::NoFrame);
  sidebar_->setIconSize(QSize(18, 18));
  sidebar_->setSpacing(1);
  sidebar_->setBackgroundRole(QPalette::Window);
  sidebar_->setAutoFillBackground(false);
  sidebar_->viewport()->setAutoFillBackground(false);
  sidebar_->setStyleSheet(
      QStringLiteral("QListWidget { padding: 10px 8px; }"
                     "QListWidget::item { padding: 5px 4px; }"));
  for (const auto& [page, name] : EnumNames<SettingsPage>::items) {
    auto* item = new QListWidgetItem(symbolIcon(settingsPageSymbol(page)), settingsPageTitle(page));
    item->setData(Qt::UserRole, QString::fromUtf8(name.data(), qsizetype(name.size())));
    sidebar_->addItem(item);
  }
  layout->addWidget(sidebar_);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::VLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setFixedWidth(1);
  QPalette dividerColors = divider->palette();
  dividerColors.setColor(QPalette::WindowText, separatorColor(dividerColors));
  divider->setPalette(dividerColors);
  layout->addWidget(divider);
  sidebar_->setVisible(stores_.showsSidebar);
  divider->setVisible(stores_.showsSidebar);

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QFont title = header_->font();
  title = desktopFont(title, 20);
  title.setWeight(QFont::DemiBold);
  header_->setFont(title);
  header_->setContentsMargins(20, 20, 20, 0);
  column->addWidget(header_);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Its controls take the focus (and scroll into view), not the page around them.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(scroll_, 1);
  layout->addLayout(column, 1);

  connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row < int(EnumNames<SettingsPage>::items.size())) {
      stores_.navigation.setSettingsPage(EnumNames<SettingsPage>::items[size_t(row)].first);
    }
  });
  connect(&stores_.navigation, &MainNavigation::settingsPageChanged, this, &SettingsView::showPage);
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && isVisible() && stores_.refreshController) {
              stores_.refreshController();
            }
          });
  showPage(stores_.navigation.settingsPage());
}

void SettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous shows are the window coming back from being minimised,
  // which the application's activation already covers.
  if (!event->spontaneous() && stores_.refreshController) stores_.refreshController();
}

void SettingsView::showPage(SettingsPage page) {
  page_ = page;
  header_->setText(settingsPageTitle(page));
  for (size_t row = 0; row < EnumNames<SettingsPage>::items.size(); ++row) {
    if (EnumNames<SettingsPage>::items[row].first == page) {
      const QSignalBlocker quiet(sidebar_);
      sidebar_->setCurrentRow(int(row));
    }
  }
  pageWidget_ = makePage(page);
  // Replacing the scroll area's widget deletes the former page.
  scroll_->setWidget(pageWidget_);
}

QWidget* SettingsView::makePage(SettingsPage page) {
  switch (page) {
    case SettingsPage::general:
      return new GeneralPage(stores_.settings);
    case SettingsPage::exportPage:
      return new ExportPage(stores_.settings, stores_.looks);
    case SettingsPage::recording:
      if (stores_.controller && stores_.devices) {
        return new RecordingPage(stores_.settings, *stores_.controller, *stores_.devices);
      }
      return new SettingsForm;
    case SettingsPage::keyboard:
      return new KeyboardPage(stores_.settings.defaults(),
                              stores_.shortcuts ? *stores_.shortcuts : ShortcutStore::shared(),
                              stores_.hotKey ? stores_.hotKey : &GlobalHotKey::shared());
    case SettingsPage::permissions:
      if (stores_.controller) return new PermissionsPage(*stores_.controller);
      return new SettingsForm;
    case SettingsPage::agents:
      return new AgentsPage(stores_.makeSkillInstaller ? stores_.makeSkillInstaller()
                                                       : AgentsPage::makeStandardInstaller());
    case SettingsPage::updates:
      return new UpdatesPage(stores_.updates);
    case SettingsPage::about:
      return new AboutPage;
    default:
      return new SettingsForm;
  }
}

}  // namespace brimlet
