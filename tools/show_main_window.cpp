// Opens the main window over a throwaway store and library, to look at its
// pages under a display server:
//   show_main_window [--dark] [--recordings N] [--movies M] [--library]
//                    [--grid] [--settings] [--source] [--state S]
// --recordings makes N recording folders (the first M with a short movie);
// --library, --grid and --settings pick what shows; --source picks a
// display; --state is countdown, recording, paused, starting or error.
// Nothing reaches the user's own settings.
#include <QApplication>
#include <QPalette>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "capture/desktop_take_recorders.h"
#include "capture/recording_controller.h"
#include "library/main_window.h"
#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "model/recording_bundle.h"
#include "model/recording_meta.h"
#include "platform/app_presence.h"
#include "platform/autostart.h"
#include "platform/defaults.h"
#include "tools/recording_fixture.h"
#include "ui/app_updates.h"
#include "ui/main_navigation.h"
#include "ui/shortcut_store.h"

namespace {

namespace fs = std::filesystem;

QPalette darkPalette() {
  QPalette palette;
  const QColor window(0x26, 0x26, 0x28);
  const QColor text(0xea, 0xea, 0xea);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(0x34, 0x34, 0x37));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, window);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x70));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x70, 0x70, 0x70));
  return palette;
}

void makeRecordings(const fs::path& folder, int count, int movies) {
  const auto now = std::chrono::system_clock::now();
  for (int i = 0; i < count; ++i) {
    const fs::path url = folder / ("Take " + std::to_string(i + 1) + ".brimlet");
    fs::create_directories(url);
    brimlet::RecordingMeta meta;
    meta.createdAt =
        std::chrono::time_point_cast<brimlet::Date::duration>(now - std::chrono::hours(5 * i + 1));
    meta.duration = 3.0 + 17 * i;
    std::ofstream(url / "meta.json") << brimlet::encodeRecordingJson(meta);
    if (i < movies) {
      brimlet::fixtures::writeFixtureVideo(
          url / "recording.mov",
          {320, 180, 30, 30, brimlet::media::VideoCodec::h264, i * 40, std::nullopt});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bool dark = false, library = false, grid = false, settingsShown = false, source = false;
  int recordings = 0, movies = 0;
  std::string state;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--dark") {
      dark = true;
    } else if (arg == "--library") {
      library = true;
    } else if (arg == "--grid") {
      grid = true;
    } else if (arg == "--settings") {
      settingsShown = true;
    } else if (arg == "--source") {
      source = true;
    } else if (arg == "--recordings" && i + 1 < argc) {
      recordings = std::atoi(argv[++i]);
    } else if (arg == "--movies" && i + 1 < argc) {
      movies = std::atoi(argv[++i]);
    } else if (arg == "--state" && i + 1 < argc) {
      state = argv[++i];
    } else {
      std::fprintf(stderr, "usage: see the comment at the top of show_main_window.cpp\n");
      return 2;
    }
  }
  if (dark) QApplication::setPalette(darkPalette());

  QTemporaryDir scratch;
  const fs::path root = scratch.path().toStdString();
  const fs::path videos = root / "Videos" / "Brimlet";
  fs::create_directories(videos);
  makeRecordings(videos, recordings, movies);
  brimlet::platform::JsonFileDefaults defaults(root / "defaults.json");
  if (grid) defaults.set("libraryLayout", std::string("grid"));
  brimlet::platform::DesktopAppPresence presence;
  brimlet::platform::AutostartLoginItem loginItem(root / "autostart" / "brimlet.desktop",
                                                  "/usr/bin/brimlet");
  brimlet::AppSettings settings(defaults, {presence, loginItem, {}, [videos] { return videos; }});
  brimlet::LookPresetStore looks(defaults, root / "presets");
  brimlet::AppUpdates updates(brimlet::makePlatformUpdater());
  brimlet::MainNavigation navigation(defaults);
  brimlet::ShortcutStore shortcuts(defaults);

  brimlet::RecordingController::Services services;
  services.recorders = std::make_shared<brimlet::DesktopTakeRecorders>();
  services.looks = &looks;
  brimlet::RecordingController controller(settings, std::move(services));
  controller.setHasScreenRecording(true);
  controller.setHasInputMonitoring(state != "error");
  controller.setMicrophones({{"usb", "USB Microphone"}, {"built-in", "Built-in Audio"}});
  controller.setMicrophoneID("usb");
  if (source || !state.empty()) {
    brimlet::PickedSource picked;
    picked.title = "Built-in Display";
    picked.source.displayID = 1;
    controller.setPickedSource(picked);
  }
  if (recordings > 0) {
    controller.setRecents(brimlet::RecentRecording::scan({videos}, {}));
  }
  const auto now = std::chrono::system_clock::now();
  const auto date = [](auto time) {
    return std::chrono::time_point_cast<brimlet::Date::duration>(time);
  };
  if (state == "countdown")
    controller.setState(brimlet::RecordingState::countingDown(date(now + std::chrono::seconds(3))));
  if (state == "recording" || state == "paused") {
    controller.setState(brimlet::RecordingState::recording(date(now - std::chrono::seconds(3723))));
  }
  if (state == "paused") controller.pause();
  if (state == "starting") controller.setState(brimlet::RecordingState::starting());
  if (state == "error") controller.setErrorMessage("The screen could not be captured: no display.");
  if (library) navigation.setPage(brimlet::MainNavigation::Page::library);
  if (settingsShown) navigation.setShowsSettings(true);

  brimlet::MainWindow window(controller,
                             {navigation,
                              looks,
                              shortcuts,
                              updates,
                              {},
                              [] { return new QWidget; },
                              {[&controller](bool on) { controller.setRecordsSystemAudio(on); },
                               [&controller](const auto& id) { controller.setMicrophoneID(id); },
                               [&controller](const auto& id) { controller.setCameraID(id); }},
                              [] { QApplication::quit(); }});
  window.show();
  if (std::getenv("SHOW_GEOMETRY")) {
    QTimer::singleShot(1500, [&window] {
      for (QWidget* widget : window.findChildren<QWidget*>()) {
        const QRect r(widget->mapTo(&window, QPoint()), widget->size());
        std::printf("%s %d,%d %dx%d hint %dx%d min %dx%d font %s\n",
                    widget->metaObject()->className(), r.x(), r.y(), r.width(), r.height(),
                    widget->sizeHint().width(), widget->sizeHint().height(),
                    widget->minimumSizeHint().width(), widget->minimumSizeHint().height(),
                    qPrintable(widget->font().toString()));
      }
      std::fflush(stdout);
    });
  }
  return QApplication::exec();
}
