#pragma once

// The pages of the settings, which show inside the main window. The settings
// window's own view names this type SettingsView::Page.

#include <QString>
#include <array>
#include <string_view>
#include <utility>

#include "model/json_coding.h"

namespace brimlet {

enum class SettingsPage {
  general,
  recording,
  exportPage,
  keyboard,
  permissions,
  agents,
  updates,
  about
};

template <>
struct EnumNames<SettingsPage> {
  static constexpr std::string_view typeName = "SettingsView.Page";
  static constexpr std::array<std::pair<SettingsPage, std::string_view>, 8> items{{
      {SettingsPage::general, "general"},
      {SettingsPage::recording, "recording"},
      {SettingsPage::exportPage, "export"},
      {SettingsPage::keyboard, "keyboard"},
      {SettingsPage::permissions, "permissions"},
      {SettingsPage::agents, "agents"},
      {SettingsPage::updates, "updates"},
      {SettingsPage::about, "about"},
  }};
};

// The page's header and sidebar text ("AI Agents" for agents).
QString settingsPageTitle(SettingsPage page);
// The symbol (symbols.h) of the page's sidebar row.
std::string_view settingsPageSymbol(SettingsPage page);

}  // namespace brimlet
