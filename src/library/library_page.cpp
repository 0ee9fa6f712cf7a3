#include "library/library_page.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#include "capture/recording_controller.h"
#include "library/recent_item_delegate.h"
#include "library/recent_list_view.h"
#include "model/app_settings.h"
#include "platform/defaults.h"
#include "ui/desktop_font.h"
#include "ui/field_box.h"
#include "ui/hand_cursor.h"
#include "ui/hover_hint.h"
#include "ui/palette_colors.h"
#include "ui/plain_hand_button.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

void setSecondary(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, secondaryTextColor(palette));
  widget->setPalette(palette);
}

}  // namespace

namespace {

// Automatic names tell takes apart by their date and time only; a shorter
// card would cut them in the middle.
int cardsWidthIn(const AppSettings& settings, const QFont& font, const QStyle& style) {
  const QString name =
      QString::fromStdString(settings.makeRecordingName(std::chrono::system_clock::now()));
  const int card = RecentItemDelegate::cardWidthFor(textWidth(font, name));
  return RecentListView::gridWidthFor(card) + style.pixelMetric(QStyle::PM_ScrollBarExtent) +
         2 * LibraryPage::margin;
}

}  // namespace

QSize LibraryPage::minimumSizeHint() const {
  return QWidget::minimumSizeHint().expandedTo(
      QSize(cardsWidthIn(controller_.settings(), view_->font(), *view_->style()), 0));
}

int LibraryPage::cardsWidth(const AppSettings& settings) {
  return cardsWidthIn(settings, QApplication::font("QListView"), *QApplication::style());
}

LibraryPage::LibraryPage(RecordingController& controller, EditAction edit, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      edit_(edit),
      actions_(new RecordingItemActions(controller, std::move(edit), this)),
      layout_(storedLibraryLayout(controller.settings().defaults())),
      sort_(storedLibrarySort(controller.settings().defaults())),
      reversed_(storedLibrarySortReversed(controller.settings().defaults())) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(16);

  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Library"));
  QFont titleFont = title->font();
  titleFont = desktopFont(titleFont, 20);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  count_ = new QLabel;
  setSecondary(count_);
  header->addWidget(title);
  header->addWidget(count_);
  header->addStretch();
  column->addLayout(header);
  column->addWidget(makeControls());

  view_ = new RecentListView(*actions_);
  view_->setObjectName(QStringLiteral("libraryList"));
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(actions_, &RecordingItemActions::rescanned, this, &LibraryPage::refreshShown);

  empty_ = new QLabel;
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  setSecondary(empty_);
  content_ = new QStackedWidget;
  content_->addWidget(view_);
  content_->addWidget(empty_);
  column->addWidget(content_, 1);
  column->addWidget(makeFooter());

  connect(&controller_, &RecordingController::recentsChanged, this, &LibraryPage::refreshShown);
  RecordingExport& exportRun = controller_.recordingExport();
  for (auto signal : {&RecordingExport::progressChanged, &RecordingExport::outputFileChanged,
                      &RecordingExport::errorMessageChanged}) {
    connect(&exportRun, signal, this, &LibraryPage::refreshFooter);
  }
  setLibraryLayout(layout_);
  refreshSortButton();
  refreshShown();
  refreshFooter();
}

LibraryPage::~LibraryPage() = default;

QWidget* LibraryPage::makeControls() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);

  auto* searchBox = new FieldBox(32);
  auto* glass = new QLabel;
  glass->setPixmap(symbolIcon("magnifyingglass", secondaryTextColor(palette())).pixmap(14, 14));
  searchField_ = new QLineEdit;
  searchField_->setObjectName(QStringLiteral("librarySearch"));
  searchField_->setFrame(false);
  searchField_->setPlaceholderText(QStringLiteral("Search"));
  QPalette fieldPalette = searchField_->palette();
  fieldPalette.setColor(QPalette::Base, Qt::transparent);
  searchField_->setPalette(fieldPalette);
  connect(searchField_, &QLineEdit::textChanged, this, &LibraryPage::setSearch);
  clearButton_ = new PlainHandButton;
  clearButton_->setSymbol("xmark.circle.fill", secondaryTextColor(palette()));
  clearButton_->setSymbolSize(14);
  clearButton_->setAccessibleName(QStringLiteral("Clear search"));
  clearButton_->setVisible(false);
  connect(clearButton_, &QAbstractButton::clicked, this, &LibraryPage::clearSearch);
  searchBox->contentLayout()->addWidget(glass);
  searchBox->contentLayout()->addWidget(searchField_, 1);
  searchBox->contentLayout()->addWidget(clearButton_);
  connect(searchBox, &FieldBox::clicked, searchField_, qOverload<>(&QWidget::setFocus));
  layout->addWidget(searchBox, 1);

  auto* picker = new QWidget;
  picker->setAccessibleName(QStringLiteral("Layout"));
  auto* pickerLayout = new QHBoxLayout(picker);
  pickerLayout->setContentsMargins(0, 0, 0, 0);
  pickerLayout->setSpacing(0);
  layoutGroup_ = new QButtonGroup(this);
  const std::pair<LibraryLayout, const char*> segments[] = {
      {LibraryLayout::list, "list.bullet"}, {LibraryLayout::grid, "square.grid.2x2"}};
  for (const auto& [value, symbol] : segments) {
    auto* segment = new QToolButton;
    segment->setCheckable(true);
    segment->setAutoRaise(true);
    segment->setIcon(symbolIcon(symbol));
    segment->setFixedSize(34, 28);
    segment->setAccessibleName(value == LibraryLayout::list ? QStringLiteral("List")
                                                            : QStringLiteral("Grid"));
    handCursor(segment);
    layoutGroup_->addButton(segment, static_cast<int>(value));
    pickerLayout->addWidget(segment);
  }
  hoverHint(picker, QStringLiteral("List or grid"));
  connect(layoutGroup_, &QButtonGroup::idClicked, this,
          [this](int id) { setLibraryLayout(static_cast<LibraryLayout>(id)); });
  layout->addWidget(picker);

  sortButton_ = new QToolButton;
  sortButton_->setObjectName(QStringLiteral("librarySortButton"));
  sortButton_->setPopupMode(QToolButton::InstantPopup);
  sortButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  sortButton_->setAutoRaise(true);
  sortButton_->setMinimumHeight(32);
  sortButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  handCursor(sortButton_);
  hoverHint(sortButton_, QStringLiteral("Sort"));
  auto* menu = new QMenu(sortButton_);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    menu->addSection(QStringLiteral("Sort By"));
    auto* keys = new QActionGroup(menu);
    for (LibrarySort key : allEnumCases<LibrarySort>()) {
      QAction* action = menu->addAction(librarySortTitle(key));
      action->setCheckable(true);
      action->setChecked(key == sort_);
      keys->addAction(action);
      connect(action, &QAction::triggered, this, [this, key] { setSort(key); });
    }
    menu->addSeparator();
    auto* directions = new QActionGroup(menu);
    for (bool reversed : {false, true}) {
      QAction* action = menu->addAction(librarySortDirectionTitle(sort_, reversed));
      action->setCheckable(true);
      action->setChecked(reversed == reversed_);
      directions->addAction(action);
      connect(action, &QAction::triggered, this, [this, reversed] { setReversed(reversed); });
    }
  });
  sortButton_->setMenu(menu);
  layout->addWidget(sortButton_);
  return row;
}

QWidget* LibraryPage::makeFooter() {
  auto* footer = new QWidget;
  auto* column = new QVBoxLayout(footer);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  auto* open = new QPushButton(QStringLiteral("Open Recording\u2026"));
  handCursor(open);
  connect(open, &QPushButton::clicked, this, &LibraryPage::openRecording);
  row->addWidget(open);
  row->addStretch(1);
  progress_ = new QProgressBar;
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  progress_->setFixedWidth(90);
  percent_ = new QLabel;
  setSecondary(percent_);
  showExport_ = new QPushButton(QStringLiteral("Show Export"));
  handCursor(showExport_);
  connect(showExport_, &QPushButton::clicked, this,
          [this] { controller_.recordingExport().revealOutput(); });
  row->addWidget(progress_);
  row->addWidget(percent_);
  row->addWidget(showExport_);
  column->addLayout(row);
  exportError_ = new QLabel;
  exportError_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  exportError_->setWordWrap(true);
  QPalette errorPalette = exportError_->palette();
  errorPalette.setColor(QPalette::WindowText, systemRedColor(errorPalette));
  exportError_->setPalette(errorPalette);
  column->addWidget(exportError_);
  // A move to the Trash asked for here is answered here, not on the page the
  // user left.
  trashError_ = new QLabel;
  trashError_->setObjectName(QStringLiteral("trashError"));
  trashError_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  trashError_->setWordWrap(true);
  trashError_->setPalette(errorPalette);
  trashError_->setVisible(false);
  column->addWidget(trashError_);
  connect(actions_, &RecordingItemActions::trashed, trashError_, [this](const QString& failure) {
    trashError_->setText(failure);
    trashError_->setVisible(!failure.isEmpty());
  });
  return footer;
}

Task<void> LibraryPage::rescanLibrary() { return actions_->rescanLibrary(); }

void LibraryPage::setSearch(const QString& text) {
  if (searchField_->text() != text) searchField_->setText(text);
  if (search_ == text) return;
  search_ = text;
  clearButton_->setVisible(!search_.isEmpty());
  refreshShown();
}

void LibraryPage::setLibraryLayout(LibraryLayout layout) {
  const bool changed = layout != layout_;
  layout_ = layout;
  if (changed) storeLibraryLayout(controller_.settings().defaults(), layout);
  if (QAbstractButton* button = layoutGroup_->button(static_cast<int>(layout))) {
    button->setChecked(true);
  }
  view_->setLibraryLayout(layout);
}

void LibraryPage::setSort(LibrarySort sort) {
  const bool changed = sort != sort_;
  sort_ = sort;
  if (changed) storeLibrarySort(controller_.settings().defaults(), sort);
  refreshSortButton();
  refreshShown();
}

void LibraryPage::setReversed(bool reversed) {
  const bool changed = reversed != reversed_;
  reversed_ = reversed;
  if (changed) storeLibrarySortReversed(controller_.settings().defaults(), reversed);
  refreshSortButton();
  refreshShown();
}

const std::vector<RecentRecording>& LibraryPage::shown() const { return view_->recordings(); }

QString LibraryPage::emptyText() const {
  if (!shown().empty()) return {};
  return libraryEmptyText(controller_.recents().empty(), search_);
}

void LibraryPage::refreshShown() {
  view_->setRecordings(shownRecordings(controller_.recents(), search_, sort_, reversed_));
  count_->setText(QString::number(controller_.recents().size()));
  empty_->setText(emptyText());
  content_->setCurrentWidget(shown().empty() ? static_cast<QWidget*>(empty_) : view_);
}

void LibraryPage::refreshSortButton() {
  sortButton_->setIcon(
      symbolIcon(reversed_ ? "arrow.up" : "arrow.down", secondaryTextColor(palette())));
  sortButton_->setText(librarySortTitle(sort_));
}

void LibraryPage::refreshFooter() {
  const RecordingExport& run = controller_.recordingExport();
  const std::optional<double> progress = run.progress();
  progress_->setVisible(progress.has_value());
  percent_->setVisible(progress.has_value());
  if (progress) {
    progress_->setValue(static_cast<int>(std::clamp(*progress, 0.0, 1.0) * 1000));
    percent_->setText(locale().toString(std::clamp(*progress, 0.0, 1.0) * 100, 'f', 0) +
                      locale().percent());
  }
  showExport_->setVisible(!progress && run.outputFile().has_value());
  exportError_->setVisible(run.errorMessage().has_value());
  exportError_->setText(run.errorMessage().value_or(QString()));
  view_->viewport()->update();
}

void LibraryPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The page shows the recordings known so far at once; reading hundreds
  // of folders would hold up its first paint.
  if (!event->spontaneous()) actions_->rescanLibrary();
}

void LibraryPage::openRecording() {
  if (const std::optional<std::filesystem::path> folder = controller_.openRecording()) {
    if (edit_) edit_(*folder);
  }
}

}  // namespace brimlet
