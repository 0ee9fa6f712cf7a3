#pragma once

// The application itself: the settings and the one recording controller of
// the process, the windows of the scenes, the tray item while the settings
// ask for it, the global hot key and the quit that saves a running take.
// It lives from launch to the end of the process. Main thread only.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

#include "app/app_commands.h"
#include "app/menu_bar_menu.h"
#include "app/quit_signals.h"
#include "app/recording_panel.h"
#include "app/taskbar_presence.h"
#include "app/window_scenes.h"
#include "base/async_task.h"
#include "capture/recording_controller.h"
#include "capture/recording_devices.h"
#include "model/app_settings.h"

namespace brimlet {

namespace platform {
class LoginItem;
class UserDefaults;
}  // namespace platform

class BrimletApp : public QObject {
  Q_OBJECT

 public:
  // `defaults` must outlive the application. Sets current(). With
  // `devices`, the controller's permission flags and device lists are theirs
  // and its refreshes go through them. `pickFolder` is the settings' folder
  // chooser (none: choosing a folder gives nothing).
  BrimletApp(platform::UserDefaults& defaults, std::unique_ptr<platform::LoginItem> loginItem,
             RecordingController::Services services,
             std::unique_ptr<RecordingDevices> devices = nullptr,
             AppSettings::FolderPicker pickFolder = {}, QObject* parent = nullptr);
  ~BrimletApp() override;

  // The application of this process, set once by the constructor; none
  // before and after.
  static BrimletApp* current();

  // The launch: the taskbar presence from the stored settings, the key
  // labels of the keyboard layout (followed as it changes), the
  // application commands in every window, the global hot key on the
  // controller's toggle, the tray item as the settings say (as soon as the
  // desktop has a tray, also when that comes later), and the main window
  // when `openMainWindow`.
  void launch(bool openMainWindow);

  AppSettings& settings() { return *settings_; }
  RecordingController& controller() { return *controller_; }
  // The device choices behind the controller's; none when made without.
  RecordingDevices* devices() const { return devices_.get(); }
  WindowScenes& scenes() { return scenes_; }
  QSystemTrayIcon* trayIcon() const { return tray_; }
  MenuBarMenu* trayMenu() const { return trayMenu_.get(); }
  RecordingPanel& recordingPanel() { return *recordingPanel_; }
  // Made by launch().
  AppCommands* commands() const { return commands_.get(); }

  // Emits quitting(), on which the program ends its event loop. Idle or
  // counting down: at once. Recording (paused or not): once the take is
  // stopped, finished and written. Starting or stopping: once the controller
  // has settled; a take that then runs is stopped and saved first. Repeated
  // requests while one is under way change nothing.
  void requestQuit();
  bool isQuitting() const { return quitting_; }

 signals:
  // Nothing is left to save: the process may end.
  void quitting();

 private:
  Task<void> quitAfterTake();
  void updateTray();
  void updateTrayLabel();

  std::unique_ptr<platform::LoginItem> loginItem_;
  std::unique_ptr<AppSettings> settings_;
  std::unique_ptr<RecordingDevices> devices_;
  std::unique_ptr<RecordingController> controller_;
  WindowScenes scenes_;
  TaskbarPresence taskbar_;
  QuitSignals quitSignals_;
  std::unique_ptr<RecordingPanel> recordingPanel_;
  QPointer<QSystemTrayIcon> tray_;
  std::unique_ptr<MenuBarMenu> trayMenu_;
  // Runs while the settings ask for the tray item and the desktop has no
  // tray yet: a panel started after the application (at login) still gets
  // it.
  QTimer trayWatch_;
  std::unique_ptr<AppCommands> commands_;
  bool quitting_ = false;
};

}  // namespace brimlet
