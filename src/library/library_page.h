#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

#include "library/library_sort.h"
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

class PlainHandButton;
class RecentItemDelegate;
class RecordingController;
class RecordingListModel;

// The library page of the main window: the header with the number of
// recordings, the search field, the list-or-grid choice and the sort menu
// (both kept in the settings' user defaults), the recordings in a list view
// or the empty text, and the footer with "Open Recording…" and the state of
// the one export run. Rebuilds the library from disk each time it is shown.
// Main thread only.
class LibraryPage : public QWidget {
  Q_OBJECT

 public:
  using EditAction = std::function<void(const std::filesystem::path& recordingFolder)>;
  // Asks whether a recording goes to the Trash: true to move it. Default: a
  // modal confirmation dialog.
  using TrashConfirmation = std::function<bool(QWidget* parent, const RecentRecording&)>;

  // `controller` must outlive the page.
  LibraryPage(RecordingController& controller, EditAction edit, QWidget* parent = nullptr);
  ~LibraryPage() override;

  void setTrashConfirmation(TrashConfirmation confirm) { confirmTrash_ = std::move(confirm); }

  // Reads the library folders and the opened recordings anew into the
  // controller's recents.
  void rescanLibrary();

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

  // Fills `menu` with the item menu of `recording`.
  void fillItemMenu(QMenu& menu, const RecentRecording& recording);
  // The actions behind the menus and the hover buttons.
  void editRecording(const RecentRecording& recording);
  void exportRecording(const RecentRecording& recording);
  void revealRecording(const RecentRecording& recording);
  void removeFromList(const RecentRecording& recording);
  // Asks first; moves the folder only when confirmed.
  void askToTrash(const RecentRecording& recording);

  QListView* listView() const { return view_; }

  // The confirmation dialog's texts.
  static QString trashTitle(const RecentRecording& recording);
  static QString trashMessage();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* makeControls();
  QWidget* makeFooter();
  void refreshShown();
  void refreshSortButton();
  void refreshFooter();
  void updateGridSize();
  void openRecording();

  RecordingController& controller_;
  EditAction edit_;
  TrashConfirmation confirmTrash_;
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
  QListView* view_ = nullptr;
  RecordingListModel* model_ = nullptr;
  RecentItemDelegate* delegate_ = nullptr;
  QLabel* empty_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* percent_ = nullptr;
  QPushButton* showExport_ = nullptr;
  QLabel* exportError_ = nullptr;
};

}  // namespace brimlet
