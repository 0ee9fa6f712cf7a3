#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

#include "library/library_sort.h"
#include "library/recording_item_actions.h"
#include "model/recent_recording.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace brimlet {

class AppSettings;
class PlainHandButton;
class RecentListView;
class RecordingController;

// The library page of the main window: the header with the number of
// recordings, the search field, the list-or-grid choice and the sort menu
// (both kept in the settings' user defaults), the recordings in a list view
// or the empty text, and the footer with "Open Recording…" and the state of
// the one export run. Rebuilds the library from disk each time it is shown.
// Main thread only.
class LibraryPage : public QWidget {
  Q_OBJECT

 public:
  using EditAction = RecordingItemActions::EditAction;
  using TrashConfirmation = RecordingItemActions::TrashConfirmation;

  // Around the page's content, on every side.
  static constexpr int margin = 28;

  // `controller` must outlive the page.
  LibraryPage(RecordingController& controller, EditAction edit, QWidget* parent = nullptr);
  ~LibraryPage() override;

  // Default: a modal confirmation dialog.
  void setTrashConfirmation(TrashConfirmation confirm) {
    actions_->setTrashConfirmation(std::move(confirm));
  }

  // Reads the library folders and the opened recordings anew, on a worker
  // thread, into the controller's recents; showing the page does the same.
  Task<void> rescanLibrary();

  const QString& search() const { return search_; }
  void setSearch(const QString& text);
  void clearSearch() { setSearch({}); }
  LibraryLayout libraryLayout() const { return layout_; }
  void setLibraryLayout(LibraryLayout layout);
  LibrarySort sort() const { return sort_; }
  void setSort(LibrarySort sort);
  bool isReversed() const { return reversed_; }
  void setReversed(bool reversed);

  // The recordings the content shows now, in order.
  const std::vector<RecentRecording>& shown() const;
  // The text in place of the list while it is empty ("" while it is not).
  QString emptyText() const;

  // The actions behind the item menus and the hover buttons.
  RecordingItemActions& actions() const { return *actions_; }
  void fillItemMenu(QMenu& menu, const RecentRecording& recording) {
    actions_->fillItemMenu(menu, recording);
  }
  void askToTrash(const RecentRecording& recording) { actions_->askToTrash(recording); }

  RecentListView* listView() const { return view_; }

  // Wide enough for three cards of the grid to show an automatic name whole.
  QSize minimumSizeHint() const override;
  // That width in the desktop's font, before a page is made: the main
  // window keeps it from the start, so that it does not widen on the way
  // to the library.
  static int cardsWidth(const AppSettings& settings);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeControls();
  QWidget* makeFooter();
  void refreshShown();
  void refreshSortButton();
  void refreshFooter();
  void openRecording();

  RecordingController& controller_;
  EditAction edit_;
  RecordingItemActions* actions_;
  QString search_;
  LibraryLayout layout_;
  LibrarySort sort_;
  bool reversed_;

  QLabel* count_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  PlainHandButton* clearButton_ = nullptr;
  QButtonGroup* layoutGroup_ = nullptr;
  QToolButton* sortButton_ = nullptr;
  QStackedWidget* content_ = nullptr;
  RecentListView* view_ = nullptr;
  QLabel* empty_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* percent_ = nullptr;
  QPushButton* showExport_ = nullptr;
  QLabel* exportError_ = nullptr;
  QLabel* trashError_ = nullptr;
};

}  // namespace brimlet
