// Shows the settings view alone, over a throwaway store, to look at its
// pages: brimlet_settings_preview [page] [--dark]. Nothing it does reaches
// the user's own settings or autostart entry.
#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QTemporaryDir>

#include "agent/skill_installer.h"
#include "capture/desktop_take_recorders.h"
#include "capture/recording_controller.h"
#include "capture/recording_devices.h"
#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "platform/app_presence.h"
#include "platform/autostart.h"
#include "platform/capture_access.h"
#include "platform/defaults.h"
#include "platform/hot_key_grabber.h"
#include "settings/settings_view.h"
#include "ui/app_updates.h"
#include "ui/global_hot_key.h"
#include "ui/main_navigation.h"
#include "ui/shortcut_store.h"

namespace {

QPalette darkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(38, 38, 40));
  p.setColor(QPalette::WindowText, QColor(235, 235, 235));
  p.setColor(QPalette::Base, QColor(52, 52, 55));
  p.setColor(QPalette::AlternateBase, QColor(60, 60, 63));
  p.setColor(QPalette::Text, QColor(235, 235, 235));
  p.setColor(QPalette::Button, QColor(62, 62, 66));
  p.setColor(QPalette::ButtonText, QColor(235, 235, 235));
  p.setColor(QPalette::Mid, QColor(80, 80, 84));
  p.setColor(QPalette::Highlight, QColor(10, 110, 220));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QStringList arguments = QApplication::arguments().mid(1);
  if (arguments.contains(QStringLiteral("--dark"))) QApplication::setPalette(darkPalette());

  QTemporaryDir scratch;
  const std::filesystem::path root = scratch.path().toStdString();
  brimlet::platform::JsonFileDefaults defaults(root / "defaults.json");
  for (const QString& argument : arguments) {
    if (!argument.startsWith(QLatin1String("--"))) {
      defaults.set("settingsPage", argument.toStdString());
    }
  }
  brimlet::platform::DesktopAppPresence presence;
  brimlet::platform::AutostartLoginItem loginItem(root / "autostart" / "brimlet.desktop",
                                                  "/usr/bin/brimlet");
  brimlet::AppSettings settings(
      defaults, {presence, loginItem, {}, [root] { return root / "Videos" / "Brimlet"; }});
  brimlet::LookPresetStore looks(defaults, root / "presets");
  brimlet::AppUpdates updates(brimlet::makePlatformUpdater());
  brimlet::MainNavigation navigation(defaults);

  brimlet::RecordingController::Services services;
  services.recorders = std::make_shared<brimlet::DesktopTakeRecorders>();
  services.looks = &looks;
  brimlet::RecordingController controller(settings, std::move(services));
  brimlet::RecordingDevices devices(
      defaults, brimlet::platform::makeDesktopCaptureAccess(nullptr, nullptr), nullptr, nullptr);
  // Two granted and two missing, to show both kinds of row.
  controller.setHasScreenRecording(true);
  controller.setHasInputMonitoring(false);
  controller.setHasMicrophone(true);
  controller.setHasCamera(false);

  brimlet::ShortcutStore shortcuts(defaults);
  brimlet::GlobalHotKey hotKey(shortcuts, nullptr);
  brimlet::SettingsView::Stores stores{navigation,
                                       settings,
                                       looks,
                                       updates,
                                       [] {},
                                       [&defaults, root] {
                                         return std::make_unique<brimlet::SkillInstaller>(
                                             defaults, [](const auto&) { return std::nullopt; },
                                             brimlet::SkillInstaller::skillResource(), root);
                                       },
                                       &controller,
                                       &devices};
  stores.shortcuts = &shortcuts;
  stores.hotKey = &hotKey;
  brimlet::SettingsView view(std::move(stores));
  view.resize(1280, 800);
  view.show();
  return QApplication::exec();
}
