#include "ui/main_navigation.h"

#include <string>

#include "platform/defaults.h"

namespace brimlet {

namespace {
constexpr std::string_view settingsPageKey = "settingsPage";
}

MainNavigation::MainNavigation(platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
  const std::string stored = defaults_.string(settingsPageKey).value_or(std::string());
  settingsPage_ = enumFromName<SettingsPage>(stored).value_or(SettingsPage::general);
}

MainNavigation& MainNavigation::shared() {
  static MainNavigation* const instance = new MainNavigation(platform::standardUserDefaults());
  return *instance;
}

void MainNavigation::setPage(Page page) {
  if (page == page_) return;
  page_ = page;
  emit pageChanged(page);
}

void MainNavigation::setShowsSettings(bool shows) {
  if (shows == showsSettings_) return;
  showsSettings_ = shows;
  emit showsSettingsChanged(shows);
}

void MainNavigation::setSettingsPage(SettingsPage page) {
  const bool changed = page != settingsPage_;
  settingsPage_ = page;
  saveSettingsPage();
  if (changed) emit settingsPageChanged(page);
}

void MainNavigation::saveSettingsPage() {
  defaults_.set(settingsPageKey, std::string(enumName(settingsPage_)));
}

}  // namespace brimlet
