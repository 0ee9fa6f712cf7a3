// Times the GIF export of a generated take (2880 x 1800 at 60 fps, default
// 60 s) with automatic zooms, the cursor and the keystroke overlay (800 x 450
// at 20 fps), against ffmpeg in the same run: decoding the same
// recording.mov, taking 20 frames a second, scaling with Lanczos to the
// screen rectangle, padding to 800 x 450, and making the GIF with its
// palettegen and paletteuse filters. Prints both times and their ratio; the
// two are run by turns, --runs times each (default 2), and the fastest run
// of each counts.
//
// Usage: bench_export_gif [--seconds N] [--runs N] [--folder DIR]
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_export_take.h"
#include "export/exporter.h"

int main(int argc, char** argv) {
  using namespace brimlet;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  int seconds = 60;
  int runs = 2;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "brimlet-bench-export";
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--seconds" && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (option == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (option == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else {
      std::fputs("usage: bench_export_gif [--seconds N] [--runs N] [--folder DIR]\n", stderr);
      return 2;
    }
  }
  if (seconds <= 0 || runs <= 0) return 2;
  std::filesystem::create_directories(folder);

  try {
    const RecordingBundle take =
        bench::makeTake(folder / ("take-" + std::to_string(seconds) + "s.brimlet"), seconds);
    const RenderSettings settings = RenderSettings::forFormat(OutputFormat::gif, true);
    const auto output = folder / "export.gif";
    const double ours = bench::timeSeconds([&] {
      Exporter::exportFile(
          take, output, [](double) {}, bench::benchEdit(OutputFormat::gif));
    });
    const auto reference = folder / "reference.gif";
    const double theirs =
        bench::timeFfmpeg({"-i", take.screenVideoFile().string(), "-filter_complex",
                           "fps=20," + bench::scaleAndPad(settings, 2880, 1800) +
                               ",split[a][b];[a]palettegen[p];[b][p]paletteuse",
                           "-an", reference.string()});
    if (theirs < 0) return 1;
    const double frames = seconds * 20.0;
    std::printf("%d frames of 800x450 from 2880x1800\n", static_cast<int>(frames));
    std::printf("export (zooms, cursor, keys): %.2f s (%.1f fps), %.1f MB\n", ours, frames / ours,
                std::filesystem::file_size(output) / 1e6);
    std::printf("ffmpeg palettegen/paletteuse: %.2f s (%.1f fps), %.1f MB\n", theirs,
                frames / theirs, std::filesystem::file_size(reference) / 1e6);
    std::printf("ratio: %.2f\n", ours / theirs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_export_gif: %s\n", error.what());
    return 1;
  }
  return 0;
}
