// Measures the screen recorder against ffmpeg's x11grab in the same run: a
// private Xvfb (1920 x 1080 unless --size says otherwise) shows a full-screen
// picture of our own that changes 120 times a second on an absolute clock
// (frame n is due n / 120 s after the start; a late painter skips to the
// picture now due), each picture a new colour with its number in a bar code,
// painted in one pass with the server grabbed so that a grab never sees half
// of one. The server and the painter run on two CPUs of their own, the
// recorders on the rest (with four CPUs or more), and the pictures a second
// the source paints on its own and while each recorder runs are printed.
// record_screen records it for --seconds (default 10) with our recorder,
// then ffmpeg -f x11grab -framerate 60 records it as long with the same
// encoder, preset, tuning, encoder threads, bit rate and keyframe interval.
// Both files are decoded and their distinct picture numbers counted: a frame
// that repeats the picture before it (a grab that came too early or a frame
// filled in) does not count. Prints both processes' CPU seconds and their
// ratio (the aim: at most 0.8), and for each the distinct pictures against
// the frames expected at 60 fps (the aims: 99 % at 1920 x 1080, 98 % at
// 2880 x 1800) and, for ours, the frames dropped with the encoder busy.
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
#include <pthread.h>
#include <sched.h>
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
#include "media/live_encoder_threads.h"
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

// The CPUs of the benchmark's affinity mask, split between the picture (the
// server and the source's painter: the last two) and the recorders (the
// rest); with fewer than four, none is set apart and both lists are empty.
struct CpuSplit {
  std::vector<int> source;
  std::vector<int> recorders;
};

CpuSplit splitCpus() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return {};
  std::vector<int> all;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &mask)) all.push_back(cpu);
  }
  if (all.size() < 4) return {};
  return {{all.end() - 2, all.end()}, {all.begin(), all.end() - 2}};
}

cpu_set_t cpuSet(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int cpu : cpus) CPU_SET(cpu, &set);
  return set;
}

// "0,1,2", as taskset reads it; "all" for none.
std::string describe(const std::vector<int>& cpus) {
  if (cpus.empty()) return "all";
  std::string list;
  for (const int cpu : cpus) list += (list.empty() ? "" : ",") + std::to_string(cpu);
  return list;
}

// `arguments` run on `cpus` (through taskset, so that every thread of the
// program stays there), or as they are when `cpus` is empty.
std::vector<std::string> pinned(const std::vector<int>& cpus, std::vector<std::string> arguments) {
  if (cpus.empty()) return arguments;
  arguments.insert(arguments.begin(), {"taskset", "-c", describe(cpus)});
  return arguments;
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
// on. Each picture is painted straight onto the window with the server
// grabbed, so that no grab sees half of one: one pass over the screen per
// picture, which leaves the server time for the grabs it serves.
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
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window_, 0, nullptr);
    xcb_map_window(connection_, window_);
    paint(0);
  }

  ~NumberedSource() {
    stop();
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }

  // Paints on a thread of its own from now on; `cpus` (when not empty) is
  // where that thread runs.
  void start(const std::optional<cpu_set_t>& cpus) {
    running_ = true;
    painter_ = std::thread([this, cpus] {
      if (cpus) pthread_setaffinity_np(pthread_self(), sizeof *cpus, &*cpus);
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
    });
  }

  void stop() {
    running_ = false;
    if (painter_.joinable()) painter_.join();
  }

  // Pictures painted so far; any thread.
  long long painted() const { return painted_; }

 private:
  void fill(std::uint32_t colour, const std::vector<xcb_rectangle_t>& rectangles) {
    if (rectangles.empty()) return;
    xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &colour);
    xcb_poly_fill_rectangle(connection_, window_, gc_,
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
    xcb_grab_server(connection_);
    fill(colour | 0x404040u, {whole(QRect(0, 0, width_, height_))});
    fill(0xffffffu, set);
    fill(0x000000u, clear);
    xcb_ungrab_server(connection_);
    // A round trip, so that the picture is on the screen when paint returns.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = XCB_NONE;
  xcb_gcontext_t gc_ = XCB_NONE;
  int width_;
  int height_;
  int rate_;
  std::atomic<bool> running_{false};
  std::atomic<long long> painted_{0};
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

  // The server and the source's painter on two CPUs of their own, the
  // recorders on the others, so that the picture that is measured does not
  // take the CPU time of the recorder that is measured.
  const CpuSplit cpus = splitCpus();
  const pid_t xvfb =
      spawn(pinned(cpus.source, {"Xvfb", name, "-screen", "0",
                                 std::to_string(width) + "x" + std::to_string(height) + "x24",
                                 "-nolisten", "tcp"}));
  for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + name.substr(1)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  setenv("DISPLAY", name.c_str(), 1);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  constexpr int kPaintRate = 120;
  auto source = std::make_unique<NumberedSource>(width, height, kPaintRate);
  std::optional<cpu_set_t> painterCpus;
  if (!cpus.source.empty()) painterCpus = cpuSet(cpus.source);
  source->start(painterCpus);
  // The pictures a second the source paints while `run` runs.
  const auto paintRateDuring = [&](const auto& run) {
    const long long before = source->painted();
    const auto begin = std::chrono::steady_clock::now();
    auto result = run();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return std::pair{result, (source->painted() - before) / std::max(1e-9, elapsed)};
  };
  const double aloneRate = paintRateDuring([] {
                             std::this_thread::sleep_for(std::chrono::seconds(1));
                             return 0;
                           }).second;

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
          waitFor(spawn(pinned(cpus.recorders, {BRIMLET_RECORD_SCREEN, movie.string(), "--seconds",
                                                duration, "--own-window", "320x48",
                                                "--shows-own-windows", out == 1 ? "0" : "1"})));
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
  const auto [recorded, oursRate] = paintRateDuring([&] {
    return waitFor(
        spawn(pinned(cpus.recorders, {BRIMLET_RECORD_SCREEN, ours.string(), "--seconds", duration}),
              report.c_str()));
  });
  std::string json = read("cat '" + report.string() + "'");
  const auto stopDisplay = [&] {
    source.reset();
    kill(xvfb, SIGTERM);
    waitFor(xvfb);
  };
  if (memory) {
    stopDisplay();
    std::printf("screen recorder's resident memory over a %.0f s take of %s: %s\n", seconds,
                size.c_str(), json.c_str());
    std::filesystem::remove_all(folder);
    return 0;
  }

  // ffmpeg's encoder set up as ours is (media/asset_writer.cpp), threads included.
  const std::filesystem::path theirs = folder / "x11grab.mov";
  const long long bitRate = brimlet::screenVideoBitRate(width, height);
  const int threads =
      brimlet::media::liveEncoderThreads(static_cast<int>(cpus.recorders.size()), width, height);
  const auto [grabbed, theirsRate] = paintRateDuring([&] {
    return waitFor(spawn(pinned(cpus.recorders, {"ffmpeg",
                                                 "-nostdin",
                                                 "-loglevel",
                                                 "error",
                                                 "-f",
                                                 "x11grab",
                                                 "-draw_mouse",
                                                 "0",
                                                 "-framerate",
                                                 "60",
                                                 "-video_size",
                                                 size,
                                                 "-i",
                                                 name,
                                                 "-t",
                                                 duration,
                                                 "-c:v",
                                                 "libx264",
                                                 "-preset",
                                                 "superfast",
                                                 "-tune",
                                                 "zerolatency",
                                                 "-threads",
                                                 std::to_string(threads),
                                                 "-profile:v",
                                                 "high",
                                                 "-bf",
                                                 "0",
                                                 "-g",
                                                 "60",
                                                 "-b:v",
                                                 std::to_string(bitRate),
                                                 "-pix_fmt",
                                                 "yuv420p",
                                                 "-colorspace",
                                                 "bt709",
                                                 "-video_track_timescale",
                                                 "600",
                                                 theirs.string()})));
  });
  stopDisplay();

  const long long expected = static_cast<long long>(seconds * 60);
  const Pictures oursKept = countPictures(ours);
  const Pictures theirsKept = countPictures(theirs);
  std::printf(
      "screen capture of %s at 60 fps for %.0f s (%lld frames expected); the source paints %.1f "
      "distinct pictures a second on its own, %.1f while ours records, %.1f while x11grab "
      "does\n",
      size.c_str(), seconds, expected, aloneRate, oursRate, theirsRate);
  std::printf("  the server and the source on CPUs %s, the recorders on %s; %d x264 threads\n",
              describe(cpus.source).c_str(), describe(cpus.recorders).c_str(), threads);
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
  // A recorder that falls behind encodes fewer pictures, which costs less.
  std::printf("  CPU per distinct picture: ours %.1f ms, x11grab %.1f ms\n",
              1000 * recorded.cpuSeconds / std::max(1, oursKept.distinct),
              1000 * grabbed.cpuSeconds / std::max(1, theirsKept.distinct));
  std::filesystem::remove_all(folder);
  return 0;
}
