// Records the screen into a movie with the screen recorder, the way a take
// does, for tests and benchmarks that need a recording process of its own:
//
//   record_screen OUTPUT [--seconds S] [--window ID] [--own-window WxH]
//                 [--shows-own-windows 1]
//
// records the first display (or the window) until S seconds have passed or
// the process gets SIGINT or SIGTERM, then finishes the file and prints one
// JSON line: frames, drops, the video's duration, the CPU seconds used and
// the resident memory after one minute (0 for shorter takes) and at the end.
// --own-window puts a window of this process (as the recording panel is one
// of the program's) in the middle of the display once the take runs; the
// take paints it out, unless --shows-own-windows records it as it shows.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <xcb/xcb.h>

#include "capture/screen_recorder.h"
#include "platform/host_clock.h"
#include "tools/screen_fixture.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

// Resident memory now, in MB.
double residentMegabytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// A window of this process, named by its process id as a toolkit names its
// windows, with a picture of its own; shown in the middle of the screen.
class OwnWindow {
 public:
  OwnWindow(int width, int height) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {0xf0f0f0u, 1};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root,
                      static_cast<std::int16_t>((screen->width_in_pixels - width) / 2),
                      static_cast<std::int16_t>((screen->height_in_pixels - height) / 2),
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    const char name[] = "_NET_WM_PID";
    const auto atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
    if (atom != nullptr) {
      const auto pid = static_cast<std::uint32_t>(getpid());
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom->atom,
                          XCB_ATOM_CARDINAL, 32, 1, &pid);
      std::free(atom);
    }
    xcb_flush(connection_);
  }
  ~OwnWindow() { xcb_disconnect(connection_); }
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;

  void show() {
    xcb_map_window(connection_, window_);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = XCB_NONE;
};

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brimlet;
  if (argc < 2) {
    std::fprintf(stderr, "usage: record_screen OUTPUT [--seconds S] [--window ID]\n");
    return 2;
  }
  const std::string output = argv[1];
  double seconds = 0;
  std::uint32_t window = 0;
  int ownWidth = 0;
  int ownHeight = 0;
  bool showsOwnWindows = false;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--window") == 0) {
      window = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 0));
    }
    if (std::strcmp(argv[i], "--own-window") == 0) {
      std::sscanf(argv[i + 1], "%dx%d", &ownWidth, &ownHeight);
    }
    if (std::strcmp(argv[i], "--shows-own-windows") == 0) showsOwnWindows = std::atoi(argv[i + 1]);
  }
  signal(SIGINT, requestStop);
  signal(SIGTERM, requestStop);

  const fixtures::TestDisplay display = fixtures::firstDisplay();
  if (display.id == 0) {
    std::fprintf(stderr, "record_screen: no RandR monitor on $DISPLAY\n");
    return 1;
  }
  platform::ContentFilter filter;
  filter.style = window != 0 ? platform::ContentFilter::Style::window
                             : platform::ContentFilter::Style::display;
  filter.displayID = display.id;
  filter.windowID = window;
  filter.keepsOwnWindowsOut = !showsOwnWindows;
  std::unique_ptr<OwnWindow> own;
  if (ownWidth > 0 && ownHeight > 0) own = std::make_unique<OwnWindow>(ownWidth, ownHeight);
  ScreenRecorder recorder;
  try {
    recorder.start(filter, output, display.width & ~1, display.height & ~1, 60);
    if (own) own->show();
    std::printf("{\"started\": true}\n");
    std::fflush(stdout);
    const double begin = platform::hostTimeSeconds();
    double residentAtOneMinute = 0;
    while (!stopRequested && (seconds <= 0 || platform::hostTimeSeconds() - begin < seconds)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (residentAtOneMinute == 0 && platform::hostTimeSeconds() - begin >= 60) {
        residentAtOneMinute = residentMegabytes();
      }
    }
    const double residentAtEnd = residentMegabytes();
    const double recorded = platform::hostTimeSeconds() - begin;
    const ScreenRecorder::Stopped stopped = recorder.stop();
    const ScreenRecorder::Counters c = recorder.counters();
    std::printf(
        "{\"recorded\": %.3f, \"duration\": %.4f, \"delivered\": %lld, \"idle\": %lld, "
        "\"busy\": %lld, \"outOfOrder\": %lld, \"appended\": %lld, \"cpuSeconds\": %.3f, "
        "\"residentMBAtOneMinute\": %.1f, \"residentMBAtEnd\": %.1f}\n",
        recorded, stopped.duration, static_cast<long long>(c.delivered),
        static_cast<long long>(c.idle), static_cast<long long>(c.busy),
        static_cast<long long>(c.outOfOrder), static_cast<long long>(c.appended), cpuSeconds(),
        residentAtOneMinute, residentAtEnd);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "record_screen: %s\n", error.what());
    return 1;
  }
  return 0;
}
