// Measures the screen recorder against ffmpeg's x11grab in the same run: a
// private Xvfb (1920 x 1080 unless --size says otherwise) shows a test
// picture that changes every frame (ffplay playing testsrc2 at 60 fps);
// record_screen records it for --seconds (default 10) with our recorder, then
// ffmpeg -f x11grab -framerate 60 records it as long with the same encoder,
// preset, tuning, bit rate and keyframe interval. Prints both processes' CPU
// seconds and their ratio (the aim: at most 1.0), and for each the frames
// written against the frames expected (the aim: 99 % at 1920 x 1080) and, for
// ours, the frames dropped.
//
// With --content fill, a window of our own repainted in a new colour 60 times
// a second stands in for ffplay (which may not reach 60 fps on a loaded
// machine, and then leaves fewer frames to record than expected).
//
// With --memory, only our recorder runs, for --seconds (default 600), and the
// resident memory of its process after one minute and at the end is printed
// (the aim: at most 50 MB more at the end).
//
// Usage: bench_capture [--seconds N] [--size WxH] [--content fill] [--memory]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

#include "capture/screen_video_writer.h"
#include "tools/screen_fixture.h"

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

int packets(const std::filesystem::path& file) {
  return std::atoi(read("ffprobe -v error -select_streams v -count_packets -show_entries "
                        "stream=nb_read_packets -of csv=p=0 '" +
                        file.string() + "'")
                       .c_str());
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  int width = 1920;
  int height = 1080;
  bool fill = false;
  bool memory = false;
  std::optional<double> secondsGiven;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--memory") == 0) {
      memory = true;
    } else if (hasValue && std::strcmp(argv[i], "--seconds") == 0) {
      secondsGiven = std::atof(argv[++i]);
    } else if (hasValue && std::strcmp(argv[i], "--size") == 0) {
      std::sscanf(argv[++i], "%dx%d", &width, &height);
    } else if (hasValue && std::strcmp(argv[i], "--content") == 0) {
      fill = std::strcmp(argv[++i], "fill") == 0;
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
  pid_t player = -1;
  std::unique_ptr<brimlet::fixtures::TestWindow> window;
  if (fill) {
    window = std::make_unique<brimlet::fixtures::TestWindow>(width - 20, height - 20);
    window->startAnimating();
  } else {
    player = spawn({"ffplay", "-loglevel", "quiet", "-noborder", "-left", "0", "-top", "0", "-f",
                    "lavfi", "testsrc2=s=" + size + ":r=60"});
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));

  const std::string duration = std::to_string(seconds);
  const std::filesystem::path ours = folder / "recording.mov";
  const std::filesystem::path report = folder / "ours.json";
  const Finished recorded =
      waitFor(spawn({BRIMLET_RECORD_SCREEN, ours.string(), "--seconds", duration}, report.c_str()));
  std::string json = read("cat '" + report.string() + "'");
  if (memory) {
    window.reset();
    if (player > 0) {
      kill(player, SIGTERM);
      waitFor(player);
    }
    kill(xvfb, SIGTERM);
    waitFor(xvfb);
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

  window.reset();
  if (player > 0) {
    kill(player, SIGTERM);
    waitFor(player);
  }
  kill(xvfb, SIGTERM);
  waitFor(xvfb);

  const long long expected = static_cast<long long>(seconds * 60);
  const int oursWritten = packets(ours);
  const int theirsWritten = packets(theirs);
  std::printf("screen capture of %s at 60 fps for %.0f s (%lld frames expected)\n", size.c_str(),
              seconds, expected);
  std::printf(
      "  ours:    %.2f CPU s, %d frames written (%.1f %%), %lld dropped with the encoder "
      "busy, %lld idle, exit %d\n",
      recorded.cpuSeconds, oursWritten, 100.0 * oursWritten / expected, field(json, "busy"),
      field(json, "idle"), WEXITSTATUS(recorded.status));
  std::printf("  x11grab: %.2f CPU s, %d frames written (%.1f %%), exit %d\n", grabbed.cpuSeconds,
              theirsWritten, 100.0 * theirsWritten / expected, WEXITSTATUS(grabbed.status));
  std::printf("  CPU ratio (ours / x11grab): %.2f (aim: at most 1.0)\n",
              grabbed.cpuSeconds > 0 ? recorded.cpuSeconds / grabbed.cpuSeconds : 0.0);
  std::filesystem::remove_all(folder);
  return 0;
}
