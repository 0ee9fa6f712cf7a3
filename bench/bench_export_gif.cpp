// Times the GIF export (800 x 450 at 20 fps) of generated takes (2880 x 1800
// at 60 fps, of 10, 30 and 60 s unless --seconds names other lengths: 200,
// 600 and 1,200 frames) against ffmpeg in the same run: decoding the same
// recording.mov, taking 20 frames a second, scaling with Lanczos to the
// screen rectangle, padding to 800 x 450, and making the GIF in two passes
// with its palettegen and paletteuse filters. Ours is timed twice: with the
// benchmark's edit (automatic zooms, cursor, keystroke overlay), the whole
// export against ffmpeg's plain video (the aim: at most 1.0), and with a
// plain edit (no zooms, cursor hidden, no frame), whose file is set against
// gifski's at quality 90 when gifski is installed. The time per frame of the
// longest take against that of the shortest shows whether the time grows
// linearly with the frames (the aim: about 1).
//
// Each export is a process of its own (this program with --export-only), so
// that its CPU time is its own. The sides are run by turns, --runs times each
// (default 2), and the best figure of each side counts.
//
// Usage: bench_export_gif [--seconds N[,N...]] [--runs N] [--folder DIR]
//        bench_export_gif --export-only TAKE OUTPUT [--plain]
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

// No zooms, the cursor hidden, no background frame: the screen scaled into
// the canvas, as a plain conversion of the video would show it.
RecordingEdit plainEdit() {
  RecordingEdit edit;
  edit.format = OutputFormat::gif;
  edit.zooms = std::vector<ZoomSegment>{};
  CursorStyle cursor;
  cursor.hidden = true;
  edit.cursor = cursor;
  FrameStyle frame;
  frame.fill = FrameStyle::Fill::none();
  edit.frame = frame;
  return edit;
}

bool onPath(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

double megabytes(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : static_cast<double>(size) / 1e6;
}

struct Side {
  const char* name;
  bench::Best best;
  double megabytes = 0;
};

void print(const Side& side, double frames) {
  std::printf("  %-34s %7.2f s (%5.1f fps), %7.2f CPU s, %6.1f MB\n", side.name, side.best.seconds,
              frames / side.best.seconds, side.best.cpuSeconds, side.megabytes);
}

// Seconds per frame of the edited export of each take, for the linearity.
struct Length {
  int frames = 0;
  double secondsPerFrame = 0;
};

bool compare(const char* self, int seconds, int runs, const std::filesystem::path& folder,
             bool gifski, std::vector<Length>& lengths) {
  const RecordingBundle take =
      bench::makeTake(folder / ("take-" + std::to_string(seconds) + "s.brimlet"), seconds);
  const RenderSettings settings = RenderSettings::forFormat(OutputFormat::gif, true);
  const auto edited = folder / "export.gif";
  const auto plain = folder / "plain.gif";
  const auto reference = folder / "reference.gif";
  const auto pictures = folder / "gifski-frames";
  const auto gifskiFile = folder / "gifski.gif";
  const std::string scale = "fps=20," + bench::scaleAndPad(settings, 2880, 1800);
  Side ours{"export (zooms, cursor, keys):"};
  Side ourPlain{"export (plain edit):"};
  Side ffmpeg{"ffmpeg palettegen + paletteuse:"};
  Side theirs{"gifski quality 90 (PNGs + encode):"};
  for (int run = 0; run < runs; ++run) {
    const bench::Run a =
        bench::runProcess({self, "--export-only", take.folder.string(), edited.string()});
    const bench::Run b =
        bench::runProcess({self, "--export-only", take.folder.string(), plain.string(), "--plain"});
    const bench::Run c = bench::runProcess(
        {"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", take.screenVideoFile().string(),
         "-filter_complex", scale + ",split[a][b];[a]palettegen[p];[b][p]paletteuse", "-an",
         reference.string()});
    if (!a.ok() || !b.ok() || !c.ok()) return false;
    ours.best.add(a);
    ourPlain.best.add(b);
    ffmpeg.best.add(c);
    if (gifski) {
      std::filesystem::remove_all(pictures);
      std::filesystem::create_directories(pictures);
      const bench::Run dump = bench::runProcess({"ffmpeg", "-v", "error", "-nostdin", "-y", "-i",
                                                 take.screenVideoFile().string(), "-vf", scale,
                                                 (pictures / "%05d.png").string()});
      const bench::Run encode =
          bench::runProcess({"sh", "-c",
                             "gifski --quiet --quality 90 --fps 20 -o '" + gifskiFile.string() +
                                 "' '" + pictures.string() + "'/*.png"});
      if (!dump.ok() || !encode.ok()) return false;
      theirs.best.add({dump.seconds + encode.seconds, dump.cpuSeconds + encode.cpuSeconds,
                       std::max(dump.peakMB, encode.peakMB)});
    }
  }
  ours.megabytes = megabytes(edited);
  ourPlain.megabytes = megabytes(plain);
  ffmpeg.megabytes = megabytes(reference);
  theirs.megabytes = megabytes(gifskiFile);
  const double frames = seconds * 20.0;
  std::printf("%d s take: %d frames of 800x450 from 2880x1800\n", seconds,
              static_cast<int>(frames));
  for (const Side* side : {&ours, &ourPlain, &ffmpeg}) print(*side, frames);
  if (gifski) print(theirs, frames);
  std::printf("  ratios against ffmpeg: edited export wall %.2f (aim: at most 1.0), CPU %.2f\n",
              ours.best.seconds / ffmpeg.best.seconds,
              ours.best.cpuSeconds / ffmpeg.best.cpuSeconds);
  if (gifski) {
    std::printf("  plain edit's file against gifski's: %.2f (aim: at most 1.0)\n",
                ourPlain.megabytes / theirs.megabytes);
  }
  std::fflush(stdout);
  lengths.push_back({static_cast<int>(frames), ours.best.seconds / frames});
  std::filesystem::remove_all(pictures);
  return true;
}

int usage() {
  std::fputs(
      "usage: bench_export_gif [--seconds N[,N...]] [--runs N] [--folder DIR]\n"
      "       bench_export_gif --export-only TAKE OUTPUT [--plain]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  std::vector<int> seconds{10, 30, 60};
  int runs = 2;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "brimlet-bench-export";
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--export-only" && i + 2 < argc) {
      const bool plain = i + 3 < argc && std::string(argv[i + 3]) == "--plain";
      try {
        Exporter::exportFile(
            RecordingBundle{argv[i + 1]}, argv[i + 2], [](double) {},
            plain ? plainEdit() : bench::benchEdit(OutputFormat::gif));
      } catch (const std::exception& error) {
        std::fprintf(stderr, "export failed: %s\n", error.what());
        return 1;
      }
      return 0;
    }
    if (option == "--seconds" && i + 1 < argc) {
      seconds = bench::parseLengths(argv[++i]);
    } else if (option == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (option == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else {
      return usage();
    }
  }
  if (seconds.empty() || runs <= 0) return usage();
  std::filesystem::create_directories(folder);

  const bool gifski = onPath("gifski");
  if (!gifski) {
    std::printf(
        "gifski is not installed (Debian's packages do not have it): compared with ffmpeg only\n");
  }
  std::vector<Length> lengths;
  try {
    for (const int length : seconds) {
      if (!compare(argv[0], length, runs, folder, gifski, lengths)) return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_export_gif: %s\n", error.what());
    return 1;
  }
  if (lengths.size() > 1) {
    const auto [fewest, most] =
        std::minmax_element(lengths.begin(), lengths.end(),
                            [](const Length& a, const Length& b) { return a.frames < b.frames; });
    std::printf(
        "time per frame: %.1f ms at %d frames, %.1f ms at %d frames, ratio %.2f (aim: about 1, "
        "linear in the frames)\n",
        fewest->secondsPerFrame * 1000, fewest->frames, most->secondsPerFrame * 1000, most->frames,
        most->secondsPerFrame / fewest->secondsPerFrame);
  }
  return 0;
}
