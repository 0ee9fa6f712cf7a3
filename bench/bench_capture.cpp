// Measures the screen recorder against ffmpeg's x11grab in the same run: a
// private Xvfb (1920 x 1080 unless --size says otherwise) shows a full-screen
// picture of our own that changes 120 times a second on an absolute clock
// (frame n is due n / 120 s after the start; a late painter skips to the
// picture now due), each picture a new colour with its number in a bar code,
// put on the screen in one copy so that a grab never sees half of one.
// record_screen records it for --seconds (default 10) with our recorder,
// then ffmpeg -f x11grab -framerate 60 records it as long with the same
// encoder, preset, tuning, bit rate and keyframe interval. Both files are
// decoded and their distinct picture numbers counted: a frame that repeats
// the picture before it (a grab that came too early or a frame filled in)
// does not count. Prints both processes' CPU seconds and their ratio (the
// aim: at most 0.8), and for each the distinct pictures against the frames
// expected at 60 fps (the aims: 99 % at 1920 x 1080, 98 % at 2880 x 1800)
// and, for ours, the frames dropped with the encoder busy.
//
// With --memory, only our recorder runs, for --seconds (default 600), and the
// resident memory of its process after one minute and at the end is printed
// (the aim: at most 50 MB more at the end).
//
// With --own-windows, our recorder runs with a window of its own process in
// the middle of the changing picture (a panel of 320 x 48, as the recording
// panel floats over a playing video), in turns: recording it as it shows,
// and painting it out of every frame as takes do. Prints the CPU seconds of
// the recorder and of the X server for each, over two turns of --seconds
// each, and the ratios (the aim: the recorder's at most 1.05).
//
// Usage: bench_capture [--seconds N] [--size WxH] [--memory | --own-windows]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "capture/screen_video_writer.h"
#include "media/frame_converter.h"
#include "media/video_decoder.h"
#include "tools/recording_fixture.h"

extern char** environ;

namespace {

struct Finished {
  int status = -1;
  double cpuSeconds = 0;
};

pid_t spawn(const std::vector<std::string>& arguments, const char* output = nullptr) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output != nullptr ? output : "/dev/null",
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

Finished waitFor(pid_t pid) {
  Finished finished;
  rusage usage{};
  if (wait4(pid, &finished.status, 0, &usage) == pid) {
    finished.cpuSeconds =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  }
  return finished;
}

std::string read(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

long long field(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return -1;
  return std::atoll(json.c_str() + at + name.size() + 4);
}

// A full-screen window of the benchmark's own on $DISPLAY that shows picture
// n (a colour of its own with n in a bar code) from n / rate s after start()
// on. Each picture is drawn off screen and copied onto the window in one
// request, which the server carries out whole.
class NumberedSource {
 public:
  NumberedSource(int width, int height, int rate) : width_(width), height_(height), rate_(rate) {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    picture_ = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, screen->root_depth, picture_, window_,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window_, 0, nullptr);
    xcb_map_window(connection_, window_);
    paint(0);
  }

  ~NumberedSource() {
    running_ = false;
    if (painter_.joinable()) painter_.join();
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }

  void start() {
    running_ = true;
    painter_ = std::thread([this] {
      const auto begin = std::chrono::steady_clock::now();
      const auto period = std::chrono::duration<double>(1.0 / rate_);
      long long shown = -1;
      while (running_) {
        const long long due =
            static_cast<long long>((std::chrono::steady_clock::now() - begin) / period);
        if (due > shown) {
          paint(static_cast<int>(due % (1 << 20)));
          shown = due;
          ++painted_;
        }
        std::this_thread::sleep_until(
            begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        period * static_cast<double>(shown + 1)));
      }
      seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    });
  }

  void stop() {
    running_ = false;
    if (painter_.joinable()) painter_.join();
  }

  // Pictures painted and the seconds they were painted over, once stopped.
  long long painted() const { return painted_; }
  double seconds() const { return seconds_; }

 private:
  void fill(std::uint32_t colour, const std::vector<xcb_rectangle_t>& rectangles) {
    if (rectangles.empty()) return;
    xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &colour);
    xcb_poly_fill_rectangle(connection_, picture_, gc_,
                            static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
  }

  void paint(int number) {
    const auto whole = [](const QRect& r) {
      return xcb_rectangle_t{static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                             static_cast<std::uint16_t>(r.width()),
                             static_cast<std::uint16_t>(r.height())};
    };
    std::vector<xcb_rectangle_t> set, clear;
    for (const brimlet::fixtures::FrameNumberBlock& block :
         brimlet::fixtures::frameNumberBlocks(width_, height_, number)) {
      (block.set ? set : clear).push_back(whole(block.rect));
    }
    // Mid-tones, far from the bar code's black and white.
    const std::uint32_t colour = (static_cast<std::uint32_t>(number) * 2654435761u) & 0x7f7f7fu;
    fill(colour | 0x404040u, {whole(QRect(0, 0, width_, height_))});
    fill(0xffffffu, set);
    fill(0x000000u, clear);
    xcb_copy_area(connection_, picture_, window_, gc_, 0, 0, 0, 0,
                  static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_));
    // A round trip, so that the picture is on the screen when paint returns.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = XCB_NONE;
  xcb_pixmap_t picture_ = XCB_NONE;
  xcb_gcontext_t gc_ = XCB_NONE;
  int width_;
  int height_;
  int rate_;
  std::atomic<bool> running_{false};
  std::atomic<long long> painted_{0};
  std::atomic<double> seconds_{0};
  std::thread painter_;
};

// CPU seconds a running process has used, from /proc.
double cpuSecondsOf(pid_t pid) {
  const std::string stat = read("cat /proc/" + std::to_string(pid) + "/stat");
  // The fields after the name, which is in parentheses and may hold spaces.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  unsigned long long user = 0;
  unsigned long long system = 0;
  if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                  &user, &system) != 2) {
    return 0;
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What a recorded file holds: its frames, and the pictures among them that
// differ from the one before (numbers that cannot be read count as none).
struct Pictures {
  int frames = 0;
  int distinct = 0;
  int unreadable = 0;
};

Pictures countPictures(const std::filesystem::path& file) {
  Pictures pictures;
  std::unique_ptr<brimlet::media::VideoDecoder> decoder;
  try {
    decoder = brimlet::media::VideoDecoder::open(file);
    if (!decoder) return pictures;
    decoder->start();
    brimlet::media::FrameConverter converter;
    std::optional<int> last;
    while (auto frame = decoder->next()) {
      ++pictures.frames;
      const std::optional<int> number =
          brimlet::fixtures::readFrameNumber(converter.toImage(*frame->frame));
      if (!number) {
        ++pictures.unreadable;
        continue;
      }
      if (number != last) ++pictures.distinct;
      last = number;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_capture: %s: %s\n", file.c_str(), error.what());
  }
  return pictures;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  int width = 1920;
  int height = 1080;
  bool memory = false;
  bool ownWindows = false;
  std::optional<double> secondsGiven;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--memory") == 0) {
      memory = true;
    } else if (std::strcmp(argv[i], "--own-windows") == 0) {
      ownWindows = true;
    } else if (hasValue && std::strcmp(argv[i], "--seconds") == 0) {
      secondsGiven = std::atof(argv[++i]);
    } else if (hasValue && std::strcmp(argv[i], "--size") == 0) {
      std::sscanf(argv[++i], "%dx%d", &width, &height);
    } else {
      std::fputs("usage: bench_capture [--seconds N] [--size WxH] [--memory | --own-windows]\n",
                 stderr);
      return 2;
    }
  }
  seconds = secondsGiven.value_or(memory ? 600 : 10);
  int display = 151;
  while (std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock")) ++display;
  const std::string name = ":" + std::to_string(display);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench-capture-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);

  const pid_t xvfb =
      spawn({"Xvfb", name, "-screen", "0",
             std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"});
  for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + name.substr(1)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  setenv("DISPLAY", name.c_str(), 1);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  constexpr int kPaintRate = 120;
  auto source = std::make_unique<NumberedSource>(width, height, kPaintRate);
  source->start();
  std::this_thread::sleep_for(std::chrono::seconds(1));

  const std::string duration = std::to_string(seconds);
  if (ownWindows) {
    // Shown as it is, then painted out, twice: a machine growing busier
    // meanwhile weighs on both alike.
    double recorder[2] = {0, 0};
    double server[2] = {0, 0};
    long long distinct[2] = {0, 0};
    for (int turn = 0; turn < 4; ++turn) {
      const int out = turn % 2;
      const std::filesystem::path movie = folder / ("own-" + std::to_string(turn) + ".mov");
      const double serverBefore = cpuSecondsOf(xvfb);
      const Finished run =
          waitFor(spawn({BRIMLET_RECORD_SCREEN, movie.string(), "--seconds", duration,
                         "--own-window", "320x48", "--shows-own-windows", out == 1 ? "0" : "1"}));
      server[out] += cpuSecondsOf(xvfb) - serverBefore;
      recorder[out] += run.cpuSeconds;
      distinct[out] += countPictures(movie).distinct;
    }
    source->stop();
    source.reset();
    kill(xvfb, SIGTERM);
    waitFor(xvfb);
    std::printf(
        "screen capture of %s at 60 fps with a window of the recorder's own over the changing "
        "picture, two takes of %.0f s each way\n",
        size.c_str(), seconds);
    const char* ways[2] = {"shown as it is:", "painted out:   "};
    for (int out = 0; out < 2; ++out) {
      std::printf("  %s recorder %.2f CPU s, X server %.2f CPU s, %lld distinct pictures\n",
                  ways[out], recorder[out], server[out], distinct[out]);
    }
    std::printf(
        "  CPU ratio (painted out / shown): recorder %.3f (aim: at most 1.05), X server %.3f\n",
        recorder[0] > 0 ? recorder[1] / recorder[0] : 0.0,
        server[0] > 0 ? server[1] / server[0] : 0.0);
    std::filesystem::remove_all(folder);
    return 0;
  }
  const std::filesystem::path ours = folder / "recording.mov";
  const std::filesystem::path report = folder / "ours.json";
  const Finished recorded =
      waitFor(spawn({BRIMLET_RECORD_SCREEN, ours.string(), "--seconds", duration}, report.c_str()));
  std::string json = read("cat '" + report.string() + "'");
  const auto stopDisplay = [&] {
    source->stop();
    const double rate = source->painted() / std::max(1e-9, source->seconds());
    source.reset();
    kill(xvfb, SIGTERM);
    waitFor(xvfb);
    return rate;
  };
  if (memory) {
    stopDisplay();
    std::printf("screen recorder's resident memory over a %.0f s take of %s: %s\n", seconds,
                size.c_str(), json.c_str());
    std::filesystem::remove_all(folder);
    return 0;
  }

  const std::filesystem::path theirs = folder / "x11grab.mov";
  const long long bitRate = brimlet::screenVideoBitRate(width, height);
  const Finished grabbed = waitFor(
      spawn({"ffmpeg",      "-nostdin",     "-loglevel",   "error",      "-f",
             "x11grab",     "-draw_mouse",  "0",           "-framerate", "60",
             "-video_size", size,           "-i",          name,         "-t",
             duration,      "-c:v",         "libx264",     "-preset",    "superfast",
             "-tune",       "zerolatency",  "-profile:v",  "high",       "-bf",
             "0",           "-g",           "60",          "-b:v",       std::to_string(bitRate),
             "-pix_fmt",    "yuv420p",      "-colorspace", "bt709",      "-video_track_timescale",
             "600",         theirs.string()}));
  const double paintRate = stopDisplay();

  const long long expected = static_cast<long long>(seconds * 60);
  const Pictures oursKept = countPictures(ours);
  const Pictures theirsKept = countPictures(theirs);
  std::printf(
      "screen capture of %s at 60 fps for %.0f s (%lld frames expected), the source painting "
      "%.1f distinct pictures a second\n",
      size.c_str(), seconds, expected, paintRate);
  const auto line = [&](const char* who, const Finished& run, const Pictures& kept) {
    std::printf(
        "  %s %.2f CPU s, %d distinct pictures (%.1f %%) in %d frames (%d unreadable), exit "
        "%d\n",
        who, run.cpuSeconds, kept.distinct, 100.0 * kept.distinct / expected, kept.frames,
        kept.unreadable, WEXITSTATUS(run.status));
  };
  line("ours:   ", recorded, oursKept);
  std::printf("           %lld frames dropped with the encoder busy, %lld idle\n",
              field(json, "busy"), field(json, "idle"));
  line("x11grab:", grabbed, theirsKept);
  std::printf("  CPU ratio (ours / x11grab): %.2f (aim: at most 0.8)\n",
              grabbed.cpuSeconds > 0 ? recorded.cpuSeconds / grabbed.cpuSeconds : 0.0);
  std::filesystem::remove_all(folder);
  return 0;
}
