// Times the MP4 export of generated takes (2880 x 1800 at 60 fps, of 10, 30
// and 60 s unless --seconds names other lengths) to 16:9 with automatic
// zooms, the cursor and the keystroke overlay, against the plain lower bound
// in the same run: ffmpeg decoding the same recording.mov, scaling it with
// Lanczos to the screen rectangle, padding it to 1920 x 1080 and encoding it
// with the same x264 preset, profile and bit rate. For each length it prints
// three ratios, ours over ffmpeg's: wall time (the aim: at most 1.1), CPU
// time, user and system (the aim: at most 1.2), and peak resident size (the
// aim: at most 1). Each run is a process of its own (this program with
// --export-only, and ffmpeg), so that its CPU time and peak are its own. The
// two are run by turns, --runs times each (default 2), and the best figure of
// each side counts, so that a burst of other work on the machine weighs less.
// Last, ffmpeg encodes each side's output once more with the same settings, which
// shows how much more the encoder alone spends on the edit's moving frames.
//
// With --memory it compares instead the peak resident size of a 1-minute and
// a 10-minute export, each in a process of its own (the aim: at most 100 MB
// more for the long one); the takes for it are 1440 x 900 at 60 fps unless
// --size says otherwise, since a 10-minute take at full size takes long to
// generate.
//
// Usage: bench_export [--seconds N[,N...]] [--runs N] [--folder DIR] [--memory [--size WxH]]
//        bench_export --export-only TAKE OUTPUT   (one export, as each run makes it)
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_export_take.h"
#include "export/exporter.h"

namespace {

using namespace brimlet;

// The x264 preset of the asset writer's exports (media/asset_writer.cpp).
constexpr const char* kPreset = "veryfast";

void exportTake(const RecordingBundle& take, const std::filesystem::path& output) {
  Exporter::exportFile(
      take, output, [](double) {}, bench::benchEdit(OutputFormat::wide));
}

// This program run as `--export-only take out`.
bench::Run runExport(const char* self, const std::filesystem::path& take,
                     const std::filesystem::path& output) {
  return bench::runProcess({self, "--export-only", take.string(), output.string()});
}

int usage() {
  std::fputs(
      "usage: bench_export [--seconds N[,N...]] [--runs N] [--folder DIR] [--memory [--size "
      "WxH]]\n"
      "       bench_export --export-only TAKE OUTPUT\n",
      stderr);
  return 2;
}

// The export and the ffmpeg reference of one take, `runs` times each by turns.
bool compare(const char* self, int seconds, int runs, const std::filesystem::path& folder) {
  const RecordingBundle take =
      bench::makeTake(folder / ("take-" + std::to_string(seconds) + "s.brimlet"), seconds);
  const RenderSettings settings = RenderSettings::forFormat(OutputFormat::wide, true);
  bench::Best ours, reference;
  for (int run = 0; run < runs; ++run) {
    const bench::Run export_ = runExport(self, take.folder, folder / "export.mp4");
    const bench::Run theirs = bench::runProcess({"ffmpeg",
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
    if (!export_.ok() || !theirs.ok()) return false;
    ours.add(export_);
    reference.add(theirs);
  }
  const double frames = seconds * 60.0;
  std::printf("%d s take: %d frames of 1920x1080 from 2880x1800, x264 preset %s, %lld bit/s\n",
              seconds, static_cast<int>(frames), kPreset, static_cast<long long>(settings.bitRate));
  std::printf("  export (zooms, cursor, keys): %.2f s (%.1f fps), %.2f CPU s, peak %.0f MB\n",
              ours.seconds, frames / ours.seconds, ours.cpuSeconds, ours.peakMB);
  std::printf("  ffmpeg scale+pad+encode:      %.2f s (%.1f fps), %.2f CPU s, peak %.0f MB\n",
              reference.seconds, frames / reference.seconds, reference.cpuSeconds,
              reference.peakMB);
  std::printf(
      "  ratios: wall %.2f (aim: at most 1.1), CPU %.2f (aim: at most 1.2), peak resident "
      "%.2f (aim: at most 1)\n",
      ours.seconds / reference.seconds, ours.cpuSeconds / reference.cpuSeconds,
      ours.peakMB / reference.peakMB);
  // The encoder alone, once on each side's frames: our frames move with the camera and carry the
  // cursor and keys, which costs x264 more than the plain picture does, whatever the rest costs.
  const auto encodeAgain = [&](const std::filesystem::path& file) {
    return bench::runProcess({"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", file.string(),
                              "-c:v", "libx264", "-preset", kPreset, "-profile:v", "high", "-b:v",
                              std::to_string(settings.bitRate), "-pix_fmt", "yuv420p", "-an",
                              (folder / "again.mp4").string()});
  };
  const bench::Run oursAgain = encodeAgain(folder / "export.mp4");
  const bench::Run theirsAgain = encodeAgain(folder / "reference.mp4");
  if (oursAgain.ok() && theirsAgain.ok()) {
    std::printf(
        "  x264 alone (ffmpeg decoding and encoding each output again): %.2f CPU s on the "
        "export's frames, %.2f on the plain ones, ratio %.2f\n",
        oursAgain.cpuSeconds, theirsAgain.cpuSeconds,
        oursAgain.cpuSeconds / theirsAgain.cpuSeconds);
  }
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  std::vector<int> lengths{10, 30, 60};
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
      lengths = bench::parseLengths(argv[++i]);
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
  if (lengths.empty() || runs <= 0) return usage();
  std::filesystem::create_directories(folder);

  try {
    if (memory) {
      double peaks[2] = {0, 0};
      const int memoryLengths[2] = {60, 600};
      for (int k = 0; k < 2; ++k) {
        const RecordingBundle take =
            bench::makeTake(folder / ("memory-" + std::to_string(memoryLengths[k]) + "s.brimlet"),
                            memoryLengths[k], width, height);
        peaks[k] = runExport(argv[0], take.folder, folder / "memory.mp4").peakMB;
        if (peaks[k] < 0) return 1;
        std::printf("export of %d s at %dx%d: peak resident size %.0f MB\n", memoryLengths[k],
                    width, height, peaks[k]);
      }
      std::printf("growth from 1 to 10 minutes: %.0f MB (aim: at most 100 MB)\n",
                  peaks[1] - peaks[0]);
      return 0;
    }
    for (const int seconds : lengths) {
      if (!compare(argv[0], seconds, runs, folder)) return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_export: %s\n", error.what());
    return 1;
  }
  return 0;
}
