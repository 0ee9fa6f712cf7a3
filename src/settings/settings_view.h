#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "ui/settings_page.h"

class QLabel;
class QListWidget;
class QScrollArea;

namespace brimlet {

class AppSettings;
class AppUpdates;
class GlobalHotKey;
class LookPresetStore;
class MainNavigation;
class RecordingController;
class RecordingDevices;
class ShortcutStore;
class SkillInstaller;

// The settings as the main window shows them in its content area: a
// sidebar of the eight pages, and at its right the page's title over the
// page itself, which scrolls. The page shown is the navigation's
// settingsPage; picking a sidebar row assigns it, and each change builds the
// page afresh, so a page's transient state starts over. Main thread only.
class SettingsView : public QWidget {
  Q_OBJECT

 public:
  // What the pages work on; the references must outlive the view.
  struct Stores {
    MainNavigation& navigation;
    AppSettings& settings;
    LookPresetStore& looks;
    AppUpdates& updates;
    // Re-reads the permissions and, while idle, the devices, the recents
    // and the automatic name (the recording controller's refresh). Run
    // each time the view comes on screen and each time the application
    // becomes active while it shows; a page switch does not run it.
    std::function<void()> refreshController;
    // Makes the AI Agents page's installer each time the page is built;
    // empty: AgentsPage::makeStandardInstaller.
    std::function<std::unique_ptr<SkillInstaller>()> makeSkillInstaller = {};
    // The recording controller of the Permissions page; none: the page is
    // left empty.
    RecordingController* controller = nullptr;
    // The device choices behind the controller's (the Recording page picks
    // through them); none, or no controller: the page is left empty.
    RecordingDevices* devices = nullptr;
    // The Keyboard page's shortcuts and the hot key it suspends while it
    // reads a combination; none: the process-wide ones.
    ShortcutStore* shortcuts = nullptr;
    GlobalHotKey* hotKey = nullptr;
    // Off where the window around the view lists the pages itself (the
    // main window's sidebar).
    bool showsSidebar = true;
  };

  explicit SettingsView(Stores stores, QWidget* parent = nullptr);

  SettingsPage page() const { return page_; }
  // The page view now shown (built for page()).
  QWidget* pageWidget() const { return pageWidget_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showPage(SettingsPage page);
  QWidget* makePage(SettingsPage page);

  Stores stores_;
  QListWidget* sidebar_;
  QLabel* header_;
  QScrollArea* scroll_;
  QWidget* pageWidget_ = nullptr;
  SettingsPage page_ = SettingsPage::general;
};

}  // namespace brimlet
