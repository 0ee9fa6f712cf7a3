#pragma once

#include <QObject>

#include "ui/settings_page.h"

namespace brimlet {

namespace platform {
class UserDefaults;
}

// What the main window shows: the record page or the library, and whether
// the settings lie over them at which page. The main window, the application
// commands and the tray menu all move the user through it. Only the settings
// page is kept across launches, under "settingsPage". Main thread only.
class MainNavigation : public QObject {
  Q_OBJECT

 public:
  enum class Page { record, library };

  // Reads "settingsPage" from `defaults` (general when missing or naming no
  // page); writes nothing. `defaults` must outlive the object.
  explicit MainNavigation(platform::UserDefaults& defaults, QObject* parent = nullptr);

  // The process-wide instance over the standard user defaults, made on first
  // use.
  static MainNavigation& shared();

  Page page() const { return page_; }
  // Notifies only on a change.
  void setPage(Page page);

  bool showsSettings() const { return showsSettings_; }
  // Notifies only on a change.
  void setShowsSettings(bool shows);

  SettingsPage settingsPage() const { return settingsPage_; }
  // Notifies only on a change, but writes the page to user defaults on every
  // call.
  void setSettingsPage(SettingsPage page);

 signals:
  void pageChanged(brimlet::MainNavigation::Page page);
  void showsSettingsChanged(bool shows);
  void settingsPageChanged(brimlet::SettingsPage page);

 private:
  void saveSettingsPage();

  platform::UserDefaults& defaults_;
  Page page_ = Page::record;
  bool showsSettings_ = false;
  SettingsPage settingsPage_ = SettingsPage::general;
};

}  // namespace brimlet
