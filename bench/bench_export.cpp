// Times the MP4 export of a generated take (2880 x 1800 at 60 fps, default
// 60 s) to 16:9 with automatic zooms, the cursor and the keystroke overlay,
// against the plain lower bound in the same run: ffmpeg decoding the same
// recording.mov, scaling it with Lanczos to the screen rectangle, padding it
// to 1920 x 1080 and encoding it with the same x264 preset and bit rate.
// Prints both times and their ratio (the aim: at most 1.3). The two are run
// by turns, --runs times each (default 2), and the fastest run of each
// counts, so that a burst of other work on the machine weighs less.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Peak resident size in MB of this program run as `--export-only take out`.
double peakOfExport(const char* self, const std::filesystem::path& take,
                    const std::filesystem::path& output) {
  std::string a0 = self, a1 = "--export-only", a2 = take.string(), a3 = output.string();
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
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
        peaks[k] = peakOfExport(argv[0], take.folder, folder / "memory.mp4");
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
    double ours = 1e300, reference = 1e300;
    for (int run = 0; run < runs; ++run) {
      ours = std::min(ours, bench::timeSeconds([&] { exportTake(take, folder / "export.mp4"); }));
      const double theirs = bench::timeFfmpeg(
          {"-i", take.screenVideoFile().string(), "-vf", bench::scaleAndPad(settings, 2880, 1800),
           "-c:v", "libx264", "-preset", kPreset, "-profile:v", "high", "-b:v",
           std::to_string(settings.bitRate), "-pix_fmt", "yuv420p", "-r", "60", "-an",
           (folder / "reference.mp4").string()});
      if (theirs < 0) return 1;
      reference = std::min(reference, theirs);
    }
    const double frames = seconds * 60.0;
    std::printf("x264 preset %s, %lld bit/s, %d frames of 1920x1080 from 2880x1800\n", kPreset,
                static_cast<long long>(settings.bitRate), static_cast<int>(frames));
    std::printf("export (zooms, cursor, keys): %.2f s (%.1f fps)\n", ours, frames / ours);
    std::printf("ffmpeg scale+pad+encode:      %.2f s (%.1f fps)\n", reference, frames / reference);
    std::printf("ratio: %.2f (aim: at most 1.3)\n", ours / reference);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_export: %s\n", error.what());
    return 1;
  }
  return 0;
}
