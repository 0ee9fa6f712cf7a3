#include "app/brimlet_app.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>

#include "capture/recording_devices_binding.h"
#include "platform/app_presence.h"
#include "platform/autostart.h"
#include "platform/defaults.h"
#include "platform/paths.h"
#include "render/keystroke_timeline.h"
#include "ui/app_updates.h"
#include "ui/global_hot_key.h"
#include "ui/main_navigation.h"
#include "ui/shortcut_store.h"
#include "ui/symbols.h"

namespace brimlet {

Q_LOGGING_CATEGORY(appLog, "brimlet.app")

namespace {

BrimletApp* currentApp = nullptr;

// A desktop that shows windows; the offscreen platform of headless agent
// runs has no tray and no hot key.
bool hasDesktop() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

BrimletApp::BrimletApp(platform::UserDefaults& defaults,
                       std::unique_ptr<platform::LoginItem> loginItem,
                       RecordingController::Services services,
                       std::unique_ptr<RecordingDevices> devices,
                       AppSettings::FolderPicker pickFolder, QObject* parent)
    : QObject(parent),
      loginItem_(std::move(loginItem)),
      devices_(std::move(devices)),
      taskbar_(platform::DesktopAppPresence::shared()) {
  settings_ = std::make_unique<AppSettings>(
      defaults, AppSettings::Environment{platform::DesktopAppPresence::shared(), *loginItem_,
                                         std::move(pickFolder),
                                         [] { return platform::defaultRecordingsFolder(); }});
  if (devices_) useRecordingDevices(*devices_, services);
  controller_ = std::make_unique<RecordingController>(*settings_, std::move(services));
  if (devices_) mirrorRecordingDevices(*devices_, *controller_);
  recordingPanel_ = std::make_unique<RecordingPanel>(*controller_, scenes_);
  currentApp = this;
  connect(&quitSignals_, &QuitSignals::quitRequested, this, [this](int number) {
    qCInfo(appLog) << "signal" << number << "asks to quit";
    requestQuit();
  });
  connect(settings_.get(), &AppSettings::showsInMenuBarChanged, this, &BrimletApp::updateTray);
  trayWatch_.setInterval(2000);
  connect(&trayWatch_, &QTimer::timeout, this, &BrimletApp::updateTray);
}

BrimletApp::~BrimletApp() {
  if (currentApp == this) currentApp = nullptr;
  delete tray_.data();
}

BrimletApp* BrimletApp::current() { return currentApp; }

void BrimletApp::launch(bool openMainWindow) {
  // Before the first list of recordings: a take a crash left is listed
  // complete.
  controller_->recoverUnfinishedTakes();
  RecordingController* recovering = controller_.get();
  scenes_.setTakeRecovery(
      [recovering](std::filesystem::path folder) { return recovering->recoverTake(folder); });
  AppSettings::applyActivationPolicy(AppSettings::effectiveShowsInDock(settings_->defaults()),
                                     platform::DesktopAppPresence::shared());
  // The keystroke overlay names keys as the user's layout types them, in
  // the editor and in exports (also headless ones, for agents).
  KeystrokeTimeline::watchKeyboardLayout();
  commands_ = std::make_unique<AppCommands>(MainNavigation::shared(), AppUpdates::shared(), scenes_,
                                            [this] { requestQuit(); });
  connect(&scenes_, &WindowScenes::windowMade, this,
          [this](QWidget* window) { window->addActions(commands_->actions()); });
  AppUpdates::shared().start();
  if (hasDesktop()) {
    QPointer<RecordingController> controller = controller_.get();
    GlobalHotKey::shared().start([controller] {
      if (controller != nullptr) controller->toggleRecording();
    });
  }
  updateTray();
  if (openMainWindow) scenes_.openMain();
}

void BrimletApp::updateTray() {
  const bool asked = settings_->showsInMenuBar() && hasDesktop();
  if (!asked || !QSystemTrayIcon::isSystemTrayAvailable()) {
    delete tray_.data();
    if (asked) {
      if (!trayWatch_.isActive()) trayWatch_.start();
    } else {
      trayWatch_.stop();
    }
    return;
  }
  trayWatch_.stop();
  if (tray_ != nullptr) return;
  if (trayMenu_ == nullptr) {
    trayMenu_ =
        std::make_unique<MenuBarMenu>(*controller_, ShortcutStore::shared(), AppUpdates::shared(),
                                      MainNavigation::shared(), scenes_, [this] { requestQuit(); });
    connect(trayMenu_.get(), &MenuBarMenu::labelChanged, this, &BrimletApp::updateTrayLabel);
  }
  tray_ = new QSystemTrayIcon(brimletIcon());
  tray_->setContextMenu(trayMenu_->menu());
  // The item is a pull-down menu: a left click opens it too, where the
  // desktop's tray keeps the menu for the right button.
  connect(tray_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::Trigger || trayMenu_ == nullptr) return;
            QMenu* menu = trayMenu_->menu();
            if (!menu->isVisible()) menu->popup(QCursor::pos());
          });
  updateTrayLabel();
  tray_->show();
}

void BrimletApp::updateTrayLabel() {
  if (tray_ == nullptr) return;
  const QString clock = trayMenu_->labelText();
  tray_->setToolTip(clock.isEmpty() ? QStringLiteral("Brimlet")
                                    : QStringLiteral("Brimlet \u2014 ") + clock);
}

void BrimletApp::requestQuit() {
  if (quitting_) return;
  quitting_ = true;
  quitAfterTake();
}

Task<void> BrimletApp::quitAfterTake() {
  RecordingController* controller = controller_.get();
  if (!controller->state().is(RecordingController::State::Case::idle)) {
    qCInfo(appLog) << "saving the running take before quitting";
  }
  try {
    auto finished = controller->finishWhateverRuns();
    co_await finished;
  } catch (const std::exception& error) {
    qCWarning(appLog) << "the take ended with an error:" << error.what();
  }
  emit quitting();
}

}  // namespace brimlet
