// How the library page copes with a large library: 500 recording folders
// (meta.json only, 30 of them, the newest, with a short movie), shown as a
// grid. Prints the main-thread stall from showing the page to its first
// paint, the time until the visible cards' thumbnails are drawn, and the
// longest main-thread stall while scrolling the grid from top to bottom,
// each against its goal: first paint within 100 ms, thumbnails within 1 s,
// no stall over 16 ms. The first figure is also printed for an empty
// library, the page's own cost. The scan is timed twice: first with the
// library's files just written and then dropped from the page cache (synced,
// then let go with posix_fadvise, so that the scan reads them from the disk
// as after a reboot; directory entries stay cached), then again warm.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "capture/desktop_take_recorders.h"
#include "capture/recording_controller.h"
#include "library/library_page.h"
#include "library/recent_item_delegate.h"
#include "library/recent_list_view.h"
#include "library/recording_thumbnails.h"
#include "model/app_settings.h"
#include "model/look_preset_store.h"
#include "model/recording_bundle.h"
#include "model/recording_meta.h"
#include "platform/app_presence.h"
#include "platform/autostart.h"
#include "platform/defaults.h"
#include "tools/recording_fixture.h"

using namespace brimlet;
namespace fs = std::filesystem;

namespace {

constexpr int folderCount = 500;
constexpr int movieCount = 30;

void makeLibrary(const fs::path& folder) {
  const auto now = std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
  fs::create_directories(folder);
  for (int i = 0; i < folderCount; ++i) {
    const fs::path take = folder / ("Take " + std::to_string(i + 1) + ".brimlet");
    fs::create_directories(take);
    RecordingMeta meta;
    meta.createdAt = now - std::chrono::minutes(10 * i + 1);
    meta.duration = 2.0 + i;
    std::ofstream(take / "meta.json") << encodeRecordingJson(meta);
    if (i < movieCount) {
      fixtures::writeFixtureVideo(take / "recording.mov", {320, 180, 30, 30});
    }
  }
}

// Writes every file under `folder` to the disk and drops its pages from the
// cache, so that the next read of it goes to the disk.
void dropFromCache(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// Notes that a widget's paint event came; the paint has run once the event
// loop returns.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
  bool painted = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

struct Scene {
  explicit Scene(const fs::path& library)
      : defaults(scratch.path().toStdString() + "/defaults.json"),
        loginItem(fs::path(scratch.path().toStdString()) / "brimlet.desktop", "/usr/bin/brimlet"),
        settings(defaults, {presence, loginItem, {}, [library] { return library; }}),
        looks(defaults, fs::path(scratch.path().toStdString()) / "presets") {
    defaults.set("libraryLayout", std::string("grid"));
    RecordingController::Services services;
    services.recorders = std::make_shared<DesktopTakeRecorders>();
    services.looks = &looks;
    controller = std::make_unique<RecordingController>(settings, std::move(services));
  }

  QTemporaryDir scratch;
  platform::JsonFileDefaults defaults;
  platform::DesktopAppPresence presence;
  platform::AutostartLoginItem loginItem;
  AppSettings settings;
  LookPresetStore looks;
  std::unique_ptr<RecordingController> controller;
};

void waitFor(const std::function<bool()>& done, double seconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < seconds * 1000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

// Milliseconds from show() (on `clock`) to the end of the first paint.
double firstPaint(LibraryPage& page, QElapsedTimer& clock) {
  PaintWatch watch(&page);
  clock.start();
  page.show();
  waitFor([&] { return watch.painted; }, 30);
  return clock.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir root;
  const fs::path empty = fs::path(root.path().toStdString()) / "Empty";
  const fs::path full = fs::path(root.path().toStdString()) / "Recordings";
  fs::create_directories(empty);
  makeLibrary(full);

  dropFromCache(full);
  QElapsedTimer scanClock;
  scanClock.start();
  const std::size_t coldScanned = RecentRecording::scan({full}, {}).size();
  const double coldScanTime = scanClock.nsecsElapsed() / 1e6;
  scanClock.restart();
  const std::size_t scanned = RecentRecording::scan({full}, {}).size();
  const double scanTime = scanClock.nsecsElapsed() / 1e6;

  double reference = 0;
  // The first page of the process pays for fonts and styles: a page not
  // counted, then the empty library as the reference.
  for (int run = 0; run < 2; ++run) {
    Scene scene(empty);
    LibraryPage page(*scene.controller, {});
    page.resize(592, 500);
    QElapsedTimer clock;
    reference = firstPaint(page, clock);
  }

  Scene scene(full);
  // The library as the controller knows it from its own scan at launch.
  scene.controller->setRecents(RecentRecording::scan({full}, {}));
  LibraryPage page(*scene.controller, {});
  page.resize(592, 500);
  QElapsedTimer sinceShown;
  const double paint = firstPaint(page, sinceShown);
  RecentListView* view = page.listView();

  // The cards on screen, all of them with a movie, once the page's own scan
  // has come in.
  bool rescanned = false;
  QObject::connect(&page.actions(), &RecordingItemActions::rescanned, [&] { rescanned = true; });
  waitFor([&] { return rescanned; }, 30);
  std::vector<std::string> visible;
  for (int row = 0; row < view->model()->rowCount(); ++row) {
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    if (rect.intersects(view->viewport()->rect())) {
      visible.push_back(RecordingThumbnails::cacheKey(view->recordings()[size_t(row)].folder, 180));
    }
  }
  const auto allCached = [&] {
    for (const std::string& key : visible) {
      if (!RecordingThumbnails::shared().cached(key)) return false;
    }
    return true;
  };
  waitFor(allCached, 30);
  QCoreApplication::processEvents();
  view->viewport()->repaint();
  const double thumbnails = sinceShown.nsecsElapsed() / 1e6;

  // Scrolling: 24 pixels a step, each step painted at once; down while the
  // thumbnails come in, then up again over the cached ones.
  QScrollBar* bar = view->verticalScrollBar();
  struct Pass {
    double longest = 0;
    double total = 0;
    int steps = 0;
  };
  const auto scroll = [&](int from, int to) {
    Pass pass;
    const int delta = from < to ? 24 : -24;
    for (int value = from; delta > 0 ? value <= to : value >= to; value += delta) {
      QElapsedTimer step;
      step.start();
      bar->setValue(value);
      view->viewport()->repaint();
      QCoreApplication::processEvents();
      const double ms = step.nsecsElapsed() / 1e6;
      if (ms > 16 && std::getenv("BENCH_DEBUG")) std::printf("step %d: %.1f ms\n", value, ms);
      pass.longest = std::max(pass.longest, ms);
      pass.total += ms;
      ++pass.steps;
    }
    return pass;
  };
  const Pass down = scroll(0, bar->maximum());
  const Pass up = scroll(bar->maximum(), 0);
  const int steps = down.steps;

  std::printf("library of %d folders (%d movies), grid of %zu visible cards, %d scroll steps\n",
              folderCount, movieCount, visible.size(), steps);
  std::printf(
      "scan of the library, cold: %.1f ms for %zu recordings (%.2f of the 100 ms goal); "
      "warm: %.1f ms for %zu (%.2f)\n",
      coldScanTime, coldScanned, coldScanTime / 100.0, scanTime, scanned, scanTime / 100.0);
  std::printf(
      "first paint: %.1f ms after showing (%.2f of the 100 ms goal); empty library %.1f ms"
      " (ratio %.1f)\n",
      paint, paint / 100.0, reference, reference > 0 ? paint / reference : 0.0);
  std::printf("visible thumbnails drawn %.1f ms after showing (%.2f of the 1 s goal)%s\n",
              thumbnails, thumbnails / 1000.0, allCached() ? "" : " -- not all arrived");
  for (const auto& [name, pass] : {std::pair{"down", down}, std::pair{"back up", up}}) {
    std::printf(
        "scrolling %s: longest main-thread stall %.1f ms (%.2f of 16 ms), %.2f ms a step on "
        "average\n",
        name, pass.longest, pass.longest / 16.0, pass.steps > 0 ? pass.total / pass.steps : 0.0);
  }
  return 0;
}
