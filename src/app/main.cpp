// The brimlet program: the application with its windows, tray item and
// recording controller. Started with links it carries them out (also
// headless, under the offscreen platform, for agents); a later launch hands
// its links to the running one, or without links brings its main window
// forward. It runs until Quit.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "agent/agent_exporter.h"
#include "app/brimlet_app.h"
#include "app/link_entry.h"
#include "app/privacy_help.h"
#include "app/recording_folder_dialog.h"
#include "app/source_picker_dialog.h"
#include "base/async_task.h"
#include "base/work_pools.h"
#include "capture/desktop_take_recorders.h"
#include "capture/live_preview.h"
#include "capture/portal_source_picker_presenter.h"
#include "capture/take_recovery.h"
#include "editor-ui/export_sheet.h"  // completes the window's inline members
#include "editor-ui/preview_window.h"
#include "library/folder_picker_dialog.h"
#include "library/main_window.h"
#include "model/look_preset_store.h"
#include "platform/audio/audio_server.h"
#include "platform/autostart.h"
#include "platform/capture_access.h"
#include "platform/defaults.h"
#include "platform/desktop_session.h"
#include "platform/usable_memory.h"
#include "platform/v4l2/v4l2_camera.h"
#include "settings/settings_view.h"
#include "ui/app_updates.h"
#include "ui/main_navigation.h"
#include "ui/shortcut_store.h"
#include "ui/symbols.h"

namespace {

bool hasLink(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (QUrl(argument).scheme().compare(QLatin1String("brimlet"), Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

// The application from launch to Quit; its exit status.
int runApplication() {
  QApplication::setApplicationName(QStringLiteral("Brimlet"));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(brimlet::brimletIcon());

  const QStringList arguments = QApplication::arguments().mid(1);
  // The home folder by its bytes: a "~" in a link stands for it.
  brimlet::LinkEntry entry(brimlet::SingleInstance::defaultFolder(), brimlet::makeAgentExporter(),
                           QFile::encodeName(QDir::homePath()).toStdString());
  switch (entry.start(arguments)) {
    case brimlet::SingleInstance::Role::forwarded:
      return 0;
    case brimlet::SingleInstance::Role::failed:
      std::fprintf(stderr, "brimlet: %s\n", qPrintable(entry.instance().failure()));
      return 1;
    case brimlet::SingleInstance::Role::primary:
      break;
  }

  brimlet::installPrivacyHelp();
  // One sound server and one camera system serve the device lists, the
  // permission checks and the recorders.
  std::shared_ptr<brimlet::platform::AudioServer> sound = brimlet::platform::makePulseAudioServer();
  std::shared_ptr<brimlet::platform::CameraSystem> cameras =
      brimlet::platform::makeV4l2CameraSystem();
  auto devices = std::make_unique<brimlet::RecordingDevices>(
      brimlet::platform::standardUserDefaults(),
      brimlet::platform::makeDesktopCaptureAccess(sound, cameras), sound, cameras);
  brimlet::RecordingController::Services services;
  services.recorders = std::make_shared<brimlet::DesktopTakeRecorders>(sound, cameras);
  services.livePreview =
      std::make_unique<brimlet::LivePreview>(brimlet::LivePreview::desktopEngines(cameras));
  // Wayland clients cannot see other windows: the desktop's portal picks.
  if (brimlet::platform::isWaylandSession()) {
    services.pickerPresenter = std::make_unique<brimlet::PortalSourcePickerPresenter>();
  } else {
    services.pickerPresenter = std::make_unique<brimlet::DialogSourcePickerPresenter>();
  }
  services.chooseRecordingFolder = [](const std::filesystem::path& start) {
    return brimlet::runRecordingFolderDialog(start);
  };
  brimlet::BrimletApp application(brimlet::platform::standardUserDefaults(),
                                  std::make_unique<brimlet::platform::AutostartLoginItem>(
                                      brimlet::platform::AutostartLoginItem::forThisApplication()),
                                  std::move(services), std::move(devices),
                                  [](const QString& message, const std::filesystem::path& start) {
                                    return brimlet::runFolderPickerDialog(message, start);
                                  });
  application.scenes().setPreviewFactory(
      [](const std::filesystem::path& folder) { return new brimlet::PreviewWindow(folder); });
  application.scenes().setMainFactory([&application] {
    brimlet::RecordingController& controller = application.controller();
    brimlet::MainNavigation& navigation = brimlet::MainNavigation::shared();
    brimlet::MainWindow::Services windowServices{
        navigation,
        brimlet::LookPresetStore::shared(),
        brimlet::ShortcutStore::shared(),
        brimlet::AppUpdates::shared(),
        [&application](const std::filesystem::path& folder) {
          application.scenes().openPreview(folder);
        },
        [&application, &controller, &navigation]() -> QWidget* {
          brimlet::SettingsView::Stores stores{
              navigation, application.settings(), brimlet::LookPresetStore::shared(),
              brimlet::AppUpdates::shared(), [&controller] { controller.refresh(); }};
          stores.controller = &controller;
          stores.devices = application.devices();
          stores.showsSidebar = false;
          return new brimlet::SettingsView(std::move(stores));
        },
        brimlet::DeviceChoices::of(*application.devices()),
        [&application] { application.requestQuit(); }};
    return new brimlet::MainWindow(controller, std::move(windowServices));
  });
  // A later launch without links asks for the main window.
  QObject::connect(&entry, &brimlet::LinkEntry::argumentsForwarded, &application,
                   [&application](const QStringList& forwarded) {
                     if (!hasLink(forwarded)) application.scenes().openMain();
                   });
  QObject::connect(&application, &brimlet::BrimletApp::quitting, QApplication::instance(),
                   [] { QApplication::exit(0); });
  // A link may name a take that a crash left unfinished: it is completed
  // first, with the first edit the settings make now.
  entry.runner().setTakeRecovery([&application](const std::filesystem::path& folder) {
    const brimlet::FirstEditRecipe recipe = application.controller().firstEditRecipe();
    return [folder, recipe]() -> std::optional<std::string> {
      const brimlet::TakeRecoveryOutcome outcome = brimlet::completeUnfinishedTake(folder, recipe);
      if (outcome.kind != brimlet::TakeRecoveryOutcome::Kind::failed) return std::nullopt;
      return "The recording could not be recovered: " + outcome.reason + ".";
    };
  });
  application.launch(!hasLink(arguments));
  entry.runLaunchLinks();
  // A settings file that could not be used was set aside: say so, and where it is kept.
  if (const std::optional<std::string>& problem =
          brimlet::platform::standardUserDefaultsProblem()) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Brimlet"),
                                QString::fromStdString(*problem), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
  }
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  brimlet::platform::returnLargeBlocksAtOnce();
  QApplication app(argc, argv);
  const int status = runApplication();
  // Work the closed windows left on the pools (an export, a live preview
  // still starting or stopping, an editor's stills and previews, an edit
  // being saved) paints and uses the application: it ends first. An export
  // under way gives up and removes its partial file. Quitting never waits
  // long: what has not ended by then is left to the exit, which must not run
  // the destructors it would still use.
  const bool ended = brimlet::shutDownWorkPools(std::chrono::milliseconds(1500));
  // Settings changed in the last moments are written before the process ends, also after
  // SIGTERM's orderly quit.
  brimlet::platform::standardUserDefaults().flush();
  if (!ended) {
    std::fprintf(stderr, "brimlet: background work did not end in time; quitting anyway\n");
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
