#pragma once

#include <filesystem>
#include <memory>

#include "agent/skill_installer.h"
#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "model/settings_fakes.h"
#include "platform/hot_key_grabber.h"
#include "settings/settings_view.h"
#include "support/temp_dir.h"
#include "ui/app_updates.h"
#include "ui/global_hot_key.h"
#include "ui/main_navigation.h"
#include "ui/shortcut_store.h"

namespace brimlet::testing {

// The stores of the settings pages over a store of the test's own.
struct SettingsFixture {
  SettingsFixture()
      : settings(defaults, {presence, loginItem,
                            [this](const QString&, const std::filesystem::path&) { return picked; },
                            [this] { return dir / "Videos"; }}) {}

  // The view over the stores; `refreshes` counts the controller refreshes.
  std::unique_ptr<SettingsView> makeView() {
    SettingsView::Stores stores{navigation(),
                                settings,
                                looks,
                                updates,
                                [this] { ++refreshes; },
                                [this] {
                                  return std::make_unique<SkillInstaller>(
                                      defaults, [](const auto&) { return std::nullopt; },
                                      std::nullopt, dir.path());
                                }};
    stores.shortcuts = &shortcuts;
    stores.hotKey = &hotKey;
    return std::make_unique<SettingsView>(std::move(stores));
  }

  MainNavigation& navigation() {
    if (!navigation_) navigation_ = std::make_unique<MainNavigation>(defaults);
    return *navigation_;
  }

  TempDir dir;
  SpyDefaults defaults;
  FakePresence presence;
  FakeLoginItem loginItem;
  AppSettings settings;
  LookPresetStore looks{defaults, dir / "presets"};
  AppUpdates updates{makePlatformUpdater()};
  ShortcutStore shortcuts{defaults};
  // Registers nothing: no desktop keys here.
  GlobalHotKey hotKey{shortcuts, nullptr};
  int refreshes = 0;
  // What the folder chooser gives (read only when it is asked).
  std::optional<std::filesystem::path> picked;

 private:
  std::unique_ptr<MainNavigation> navigation_;
};

}  // namespace brimlet::testing
