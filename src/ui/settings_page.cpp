#include "ui/settings_page.h"

namespace brimlet {

QString settingsPageTitle(SettingsPage page) {
  switch (page) {
    case SettingsPage::general:
      return QStringLiteral("General");
    case SettingsPage::recording:
      return QStringLiteral("Recording");
    case SettingsPage::exportPage:
      return QStringLiteral("Export");
    case SettingsPage::keyboard:
      return QStringLiteral("Keyboard");
    case SettingsPage::permissions:
      return QStringLiteral("Permissions");
    case SettingsPage::agents:
      return QStringLiteral("AI Agents");
    case SettingsPage::updates:
      return QStringLiteral("Updates");
    case SettingsPage::about:
      return QStringLiteral("About");
  }
  return {};
}

std::string_view settingsPageSymbol(SettingsPage page) {
  switch (page) {
    case SettingsPage::general:
      return "gearshape";
    case SettingsPage::recording:
      return "record.circle";
    case SettingsPage::exportPage:
      return "square.and.arrow.up";
    case SettingsPage::keyboard:
      return "keyboard";
    case SettingsPage::permissions:
      return "lock.shield";
    case SettingsPage::agents:
      return "sparkles";
    case SettingsPage::updates:
      return "arrow.triangle.2.circlepath";
    case SettingsPage::about:
      return "info.circle";
  }
  return {};
}

}  // namespace brimlet
