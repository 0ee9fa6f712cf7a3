#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "library/record_controls.h"
#include "ui/settings_page.h"

namespace brimlet {

class AppUpdates;
class LibraryPage;
class LookPresetStore;
class MainNavigation;
class PlainHandButton;
class ReadingTabOrder;
class RecordPage;
class RecordingController;
class ShortcutStore;
class Sidebar;

// The application's home: a window of fixed size with the sidebar at its
// left and one page at its right, as the navigation says: the settings view
// (with a close button over its top-right corner, which Escape presses)
// while the settings show, else the library page or the record page. Pages
// are made anew each time they come on screen. Main thread only.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // The size described, for a 13 pt system font. The window is as large,
  // grown with the desktop's font, and larger where a page needs more to
  // show whole; once grown it keeps its size.
  static constexpr int fixedWidth = 820;
  static constexpr int fixedHeight = 560;

  using EditAction = std::function<void(const std::filesystem::path& recordingFolder)>;

  // What the window reaches besides the controller; the references must
  // outlive the window.
  struct Services {
    MainNavigation& navigation;
    LookPresetStore& looks;
    ShortcutStore& shortcuts;
    AppUpdates& updates;
    // Opens a recording in its editor window (one per folder).
    EditAction openEditor;
    // Makes the settings view, which follows the navigation's settings page
    // itself; none: the settings area stays empty.
    std::function<QWidget*()> makeSettingsView;
    DeviceChoices devices;
    // Ends the application ("Quit Brimlet").
    std::function<void()> quit;
  };

  MainWindow(RecordingController& controller, Services services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens the settings, at `page` when given.
  void openSettings(std::optional<SettingsPage> page);
  void openEditor(const std::filesystem::path& recordingFolder);

  Sidebar* sidebar() const { return sidebar_; }
  // The page now shown: a RecordPage, a LibraryPage or the settings view.
  QWidget* currentPage() const { return page_; }
  RecordPage* recordPage() const;
  LibraryPage* libraryPage() const;
  // The close button over the settings; null while they do not show.
  PlainHandButton* closeSettingsButton() const { return closeSettings_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showCurrentPage();
  void placeCloseButton();
  // Grows the window to what the page needs.
  void fitPage();

  RecordingController& controller_;
  Services services_;
  Sidebar* sidebar_;
  QWidget* area_;
  QWidget* page_ = nullptr;
  ReadingTabOrder* tabOrder_;
  PlainHandButton* closeSettings_ = nullptr;
  enum class Shown { none, record, library, settings } shown_ = Shown::none;
};

}  // namespace brimlet
