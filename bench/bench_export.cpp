// Times the MP4 export of a generated take (2880 x 1800 at 60 fps, default
// 60 s) to 16:9 with automatic zooms, the cursor and the keystroke overlay,
// against the plain lower bound in the same run: ffmpeg decoding the same
// recording.mov, scaling it with Lanczos to the screen rectangle, padding it
// to 1920 x 1080 and encoding it with the same x264 preset and bit rate.
// Prints both times and their ratio (the aim: at most 1.3), and both peak
// resident sizes and their ratio (the aim: at most 1). Each run is a process
// of its own (this program with --export-only, and ffmpeg), so that its peak
// is its own. The two are run by turns, --runs times each (default 2), and
// the fastest run and the lowest peak of each count, so that a burst of
// other work on the machine weighs less.
//
// With --memory it compares instead the peak resident size of a 1-minute and
// a 10-minute export, each in a process of its own (the aim: at most 100 MB
// more for the long one); the takes for it are 1440 x 900 at 60 fps unless
// --size says otherwise, since a 10-minute take at full size takes long to
// generate.
//
// Usage: bench_export [--seconds N] [--runs N] [--folder DIR] [--memory [--size WxH]]
//        bench_export --export-only TAKE OUTPUT   (one export, for --memory)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_export_take.h"
#include "export/exporter.h"

extern char** environ;

namespace {

using namespace brimlet;

// The x264 preset of the asset writer's exports (media/asset_writer.cpp).
constexpr const char* kPreset = "veryfast";

void exportTake(const RecordingBundle& take, const std::filesystem::path& output) {
  Exporter::exportFile(
      take, output, [](double) {}, bench::benchEdit(OutputFormat::wide));
}

// The wall time and peak resident size of one process.
struct Run {
  double seconds = -1;
  double peakMB = -1;
  bool ok() const { return seconds >= 0; }
};

// Runs `arguments` (the program first, looked up in PATH) to its end.
Run runProcess(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", arguments[0].c_str());
    return {};
  }
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// This program run as `--export-only take out`.
Run runExport(const char* self, const std::filesystem::path& take,
              const std::filesystem::path& output) {
  return runProcess({self, "--export-only", take.string(), output.string()});
}

int usage() {
  std::fputs(
      "usage: bench_export [--seconds N] [--runs N] [--folder DIR] [--memory [--size WxH]]\n"
      "       bench_export --export-only TAKE OUTPUT\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  int seconds = 60;
  int runs = 2;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "brimlet-bench-export";
  bool memory = false;
  int width = 1440, height = 900;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--export-only" && i + 2 < argc) {
      try {
        exportTake(RecordingBundle{argv[i + 1]}, argv[i + 2]);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "export failed: %s\n", error.what());
        return 1;
      }
      return 0;
    }
    if (option == "--memory") {
      memory = true;
    } else if (option == "--seconds" && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (option == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (option == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (option == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return usage();
    } else {
      return usage();
    }
  }
  if (seconds <= 0 || runs <= 0) return usage();
  std::filesystem::create_directories(folder);

  try {
    if (memory) {
      double peaks[2] = {0, 0};
      const int lengths[2] = {60, 600};
      for (int k = 0; k < 2; ++k) {
        const RecordingBundle take =
            bench::makeTake(folder / ("memory-" + std::to_string(lengths[k]) + "s.brimlet"),
                            lengths[k], width, height);
        peaks[k] = runExport(argv[0], take.folder, folder / "memory.mp4").peakMB;
        if (peaks[k] < 0) return 1;
        std::printf("export of %d s at %dx%d: peak resident size %.0f MB\n", lengths[k], width,
                    height, peaks[k]);
      }
      std::printf("growth from 1 to 10 minutes: %.0f MB (aim: at most 100 MB)\n",
                  peaks[1] - peaks[0]);
      return 0;
    }

    const RecordingBundle take =
        bench::makeTake(folder / ("take-" + std::to_string(seconds) + "s.brimlet"), seconds);
    const RenderSettings settings = RenderSettings::forFormat(OutputFormat::wide, true);
    double ours = 1e300, reference = 1e300, ourPeak = 1e300, referencePeak = 1e300;
    for (int run = 0; run < runs; ++run) {
      const Run export_ = runExport(argv[0], take.folder, folder / "export.mp4");
      const Run theirs = runProcess({"ffmpeg",
                                     "-v",
                                     "error",
                                     "-nostdin",
                                     "-y",
                                     "-i",
                                     take.screenVideoFile().string(),
                                     "-vf",
                                     bench::scaleAndPad(settings, 2880, 1800),
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     kPreset,
                                     "-profile:v",
                                     "high",
                                     "-b:v",
                                     std::to_string(settings.bitRate),
                                     "-pix_fmt",
                                     "yuv420p",
                                     "-r",
                                     "60",
                                     "-an",
                                     (folder / "reference.mp4").string()});
      if (!export_.ok() || !theirs.ok()) return 1;
      ours = std::min(ours, export_.seconds);
      ourPeak = std::min(ourPeak, export_.peakMB);
      reference = std::min(reference, theirs.seconds);
      referencePeak = std::min(referencePeak, theirs.peakMB);
    }
    const double frames = seconds * 60.0;
    std::printf("x264 preset %s, %lld bit/s, %d frames of 1920x1080 from 2880x1800\n", kPreset,
                static_cast<long long>(settings.bitRate), static_cast<int>(frames));
    std::printf("export (zooms, cursor, keys): %.2f s (%.1f fps)\n", ours, frames / ours);
    std::printf("ffmpeg scale+pad+encode:      %.2f s (%.1f fps)\n", reference, frames / reference);
    std::printf("ratio: %.2f (aim: at most 1.3)\n", ours / reference);
    std::printf("peak resident size: export %.0f MB, ffmpeg %.0f MB, ratio %.2f (aim: at most 1)\n",
                ourPeak, referencePeak, ourPeak / referencePeak);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_export: %s\n", error.what());
    return 1;
  }
  return 0;
}
