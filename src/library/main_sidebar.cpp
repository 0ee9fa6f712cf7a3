#include "library/main_sidebar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "capture/recording_controller.h"
#include "ui/app_updates.h"
#include "ui/desktop_font.h"
#include "ui/hand_cursor.h"
#include "ui/hover_hint.h"
#include "ui/keyboard_reach.h"
#include "ui/main_navigation.h"
#include "ui/palette_colors.h"
#include "ui/plain_hand_button.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

using Case = RecordingState::Case;

constexpr int rowHeight = 30;

}  // namespace

SidebarRow::SidebarRow(const QString& title, std::string symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)) {
  setText(title);
  setAccessibleName(title);
  setCheckable(true);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(rowHeight);
  handCursor(this);
}

void SidebarRow::setSelected(bool selected) {
  if (selected == isChecked()) return;
  setChecked(selected);
  update();
}

void SidebarRow::setTrailingDot(bool shown) {
  if (shown == dot_) return;
  dot_ = shown;
  update();
}

void SidebarRow::setTrailingText(const QString& text) {
  if (text == trailing_) return;
  trailing_ = text;
  update();
}

QSize SidebarRow::sizeHint() const {
  QFont semibold = font();
  semibold.setWeight(QFont::DemiBold);
  return {10 + 18 + 9 + textWidth(semibold, text()) + 10, rowHeight};
}

void SidebarRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(0.7);
  const QPalette& colors = palette();
  const bool selected = isChecked();
  if (selected) {
    QColor fill = colors.color(QPalette::WindowText);
    fill.setAlphaF(0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 7, 7);
  }
  int x = 10;
  const int middle = height() / 2;
  symbolIcon(symbol_, selected ? accentTextColor(colors) : secondaryTextColor(colors))
      .paint(&painter, QRect(x + 1, middle - 8, 16, 16));
  x += 18 + 9;
  int right = width() - 10;
  if (dot_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(systemRedColor(colors));
    painter.drawEllipse(QRectF(right - 8, middle - 4, 8, 8));
    right -= 8 + 9;
  } else if (!trailing_.isEmpty()) {
    QFont caption = font();
    caption = desktopFont(caption, 11);
    const QFontMetrics metrics(caption);
    const int textWidth = metrics.horizontalAdvance(trailing_);
    painter.setFont(caption);
    painter.setPen(secondaryTextColor(colors));
    painter.drawText(QRect(right - textWidth, 0, textWidth, height()),
                     Qt::AlignVCenter | Qt::AlignRight, trailing_);
    right -= textWidth + 9;
  }
  QFont titleFont = font();
  titleFont.setWeight(selected ? QFont::DemiBold : QFont::Normal);
  painter.setFont(titleFont);
  painter.setPen(colors.color(QPalette::WindowText));
  const int room = std::max(right - x, 0);
  painter.drawText(QRect(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, room));
  paintFocusRing(painter, *this, rect());
}

void SidebarRow::keyPressEvent(QKeyEvent* event) {
  if (!clickOnReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

Sidebar::Sidebar(RecordingController& controller, MainNavigation& navigation, AppUpdates& updates,
                 std::function<void()> quit, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      navigation_(navigation),
      icon_(new QLabel),
      record_(new SidebarRow(QStringLiteral("Record"), "record.circle")),
      library_(new SidebarRow(QStringLiteral("Library"), "rectangle.stack")),
      settingsButton_(new PlainHandButton),
      more_(new QToolButton) {
  setFixedWidth(fixedWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 40, 10, 10);
  column->setSpacing(2);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(8, 0, 8, 0);
  header->setSpacing(8);
  icon_->setFixedSize(42, 42);
  refreshIcon();
  auto* name = new QLabel(QStringLiteral("Brimlet"));
  QFont nameFont = name->font();
  nameFont = desktopFont(nameFont, 22);
  nameFont.setBold(true);
  name->setFont(nameFont);
  header->addWidget(icon_);
  header->addWidget(name, 1);
  column->addLayout(header);
  column->addSpacing(12);

  column->addWidget(record_);
  column->addWidget(library_);
  connect(record_, &QAbstractButton::clicked, this,
          [this] { navigation_.setPage(MainNavigation::Page::record); });
  connect(library_, &QAbstractButton::clicked, this,
          [this] { navigation_.setPage(MainNavigation::Page::library); });
  for (const auto& [page, rawName] : EnumNames<SettingsPage>::items) {
    auto* row = new SidebarRow(settingsPageTitle(page), std::string(settingsPageSymbol(page)));
    settingsRows_[page] = row;
    column->addWidget(row);
    connect(row, &QAbstractButton::clicked, this, [this, page] { selectSettingsPage(page); });
  }
  column->addStretch(1);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(0, 0, 0, 0);
  footer->setSpacing(4);
  settingsButton_->setFixedSize(28, 26);
  connect(settingsButton_, &QAbstractButton::clicked, this,
          [this] { navigation_.setShowsSettings(!navigation_.showsSettings()); });
  more_->setIcon(symbolIcon("ellipsis", secondaryTextColor(palette())));
  more_->setFixedSize(28, 26);
  more_->setAutoRaise(true);
  more_->setPopupMode(QToolButton::InstantPopup);
  more_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  more_->setAccessibleName(QStringLiteral("More"));
  handCursor(more_);
  hoverHint(more_, QStringLiteral("More"));
  auto* menu = new QMenu(more_);
  menu->addAction(updates.makeCheckAction(menu));
  menu->addSeparator();
  QAction* quitAction = menu->addAction(QStringLiteral("Quit Brimlet"));
  // Shown in the menu; the application's own command answers the key in
  // every window.
  quitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  quitAction->setShortcutContext(Qt::WidgetShortcut);
  connect(quitAction, &QAction::triggered, this, [quit = std::move(quit)] {
    if (quit) quit();
  });
  more_->setMenu(menu);
  footer->addWidget(settingsButton_);
  footer->addWidget(more_);
  footer->addStretch(1);
  column->addLayout(footer);

  connect(&navigation_, &MainNavigation::pageChanged, this, &Sidebar::refresh);
  connect(&navigation_, &MainNavigation::showsSettingsChanged, this, &Sidebar::refresh);
  connect(&navigation_, &MainNavigation::settingsPageChanged, this, &Sidebar::refresh);
  connect(&controller_, &RecordingController::stateChanged, this, &Sidebar::refresh);
  connect(&controller_, &RecordingController::recentsChanged, this, &Sidebar::refresh);
  refresh();
}

SidebarRow* Sidebar::settingsRow(SettingsPage page) const {
  const auto found = settingsRows_.find(page);
  return found == settingsRows_.end() ? nullptr : found->second;
}

void Sidebar::selectSettingsPage(SettingsPage page) { navigation_.setSettingsPage(page); }

void Sidebar::refresh() {
  const bool settings = navigation_.showsSettings();
  record_->setVisible(!settings);
  library_->setVisible(!settings);
  record_->setSelected(navigation_.page() == MainNavigation::Page::record);
  library_->setSelected(navigation_.page() == MainNavigation::Page::library);
  record_->setTrailingDot(controller_.state().is(Case::recording));
  const std::size_t count = controller_.recents().size();
  library_->setTrailingText(count > 0 ? QString::number(static_cast<long long>(count)) : QString());
  for (const auto& [page, row] : settingsRows_) {
    row->setVisible(settings);
    row->setSelected(page == navigation_.settingsPage());
  }
  settingsButton_->setSymbol(settings ? "gearshape.fill" : "gearshape",
                             settings ? accentColor(palette()) : secondaryTextColor(palette()));
  settingsButton_->setSymbolSize(16);
  settingsButton_->setAccessibleName(settings ? QStringLiteral("Close Settings")
                                              : QStringLiteral("Settings"));
  hoverHint(settingsButton_, settings ? QStringLiteral("Close Settings (Esc)")
                                      : QStringLiteral("Settings (Ctrl+,)"));
}

void Sidebar::refreshIcon() {
  icon_->setPixmap(brimletIcon().pixmap(QSize(42, 42), devicePixelRatioF()));
}

void Sidebar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor fill = palette().color(QPalette::WindowText);
  fill.setAlphaF(0.04);
  painter.fillRect(rect(), fill);
  painter.fillRect(QRect(width() - 1, 0, 1, height()), separatorColor(palette()));
}

void Sidebar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
    // The light or dark theme came in: the icon and the symbols follow it.
    refreshIcon();
    more_->setIcon(symbolIcon("ellipsis", secondaryTextColor(palette())));
    refresh();
  }
}

}  // namespace brimlet
