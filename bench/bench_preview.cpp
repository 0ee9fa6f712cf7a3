// Plays a generated take through the preview player as the editor does: 10 s of 2880 x 1800 at
// 60 fps with automatic zooms, the cursor, clicks, keys, a webcam and motion blur 0.35, 16:9
// output (1920 x 1080) shown in a 1280 x 720 view (a small widget), with a null sound output on
// the monotonic clock. The take has a keyframe every second, as the screen recorder writes it.
// Prints the frames per second presented (from the first frame on), the frames dropped, the time
// from play to the first frame, the p50 and p95 time from a frame's due time to its
// presentation, the processor share of playback, and for
// 50 random seeks the p50 and p95 time from the seek to its frame on screen. Each seek is
// measured against a reference taken just before it in this process: FFmpeg's decoder, threaded
// as the preview's reader is (slice threads for pictures cut into slices, else a few frame
// threads), seeking the same recording.mov to the same keyframe and decoding on to the same
// picture, nothing converted or drawn; the ratio of the two compares like with like on a busy
// machine. Then the plain decode rate of the same recording.mov (ffmpeg decoding it alone) as
// the floor. Aims (8 cores): 60 fps with no frame dropped, seek p95 at most 150 ms, playback on
// at most half the machine.
//
// Usage: bench_preview [--seconds N] [--folder DIR] [--view WxH]
#include <sys/resource.h>

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/cpu_count.h"
#include "bench_export_take.h"
#include "editor/media_preview_factory.h"
#include "editor/media_preview_player.h"
#include "media/seekable_video_reader.h"
#include "media/video_decoder.h"

namespace {

using namespace brimlet;
using Clock = std::chrono::steady_clock;

// The benchmark's view: keeps the last frame and paints it.
class FrameWidget : public QWidget, public PreviewFrameSink {
 public:
  explicit FrameWidget(QSize size) {
    resize(size);
    pixels_ = size * devicePixelRatioF();
  }
  QSize pixelSize() const override { return pixels_; }
  void present(const PreviewFrame& frame) override {
    frame_ = frame.image;
    update();
    if (onFrame) onFrame(frame, Clock::now());
  }
  std::function<void(const PreviewFrame&, Clock::time_point)> onFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(rect(), frame_);
  }

 private:
  QSize pixels_;
  QImage frame_;
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The reference for a seek to `t`: the keyframe at or before it, then decoding on to the picture
// shown at t (pictures are stamped i / fps).
double plainSeekMilliseconds(media::VideoDecoder& decoder, double t, int fps) {
  const double picture = std::floor(t * fps + 1e-9) / fps;
  const auto start = Clock::now();
  decoder.seek(t);
  while (const auto decoded = decoder.next()) {
    if (decoded->time >= picture - 1e-9) break;
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void spin(const std::function<bool()>& done, double seconds) {
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
  // Sleeps in the event loop between events; the timer looks at `done` now and then.
  QTimer tick;
  tick.start(2);
  while (!done() && Clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int seconds = 10;
  // Keyframes 1 s apart, as the screen recorder writes them: a seek decodes at most a second.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "brimlet-bench-preview-keyframes-1s";
  QSize view(1280, 720);
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::max(2, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--folder")) folder = argv[i + 1];
    if (!std::strcmp(argv[i], "--view")) {
      int w = 0, h = 0;
      if (std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2) view = QSize(w, h);
    }
  }

  RecordingBundle take = bench::makeTake(folder, seconds, 2880, 1800, 60, 1.0);
  if (!std::filesystem::exists(take.webcamVideoFile())) {
    fixtures::writeFixtureVideo(take.webcamVideoFile(), {640, 360, 30, seconds * 30});
  }
  auto meta = decodeRecordingJson<RecordingMeta>(platform::readFile(take.metaFile()));
  meta.webcam = WebcamTrack{0};
  platform::writeFileAtomically(take.metaFile(), encodeRecordingJson(meta));
  RecordingEdit edit = bench::benchEdit(OutputFormat::wide);
  edit.motionBlur = 0.35;

  auto widget = std::make_shared<FrameWidget>(view);
  widget->show();
  MediaPreviewFactory factory(widget, [] { return std::make_unique<media::NullAudioOutput>(); });
  PreviewBuild build = factory.makePreviewItem(take, edit);
  std::unique_ptr<PreviewPlayer> player = factory.makePlayer(build.item);
  auto& real = dynamic_cast<MediaPreviewPlayer&>(*player);

  // Seek to the start and let the first frame show.
  bool ready = false;
  player->seek(playerTime(0), {0, 1}, {0, 1}, [&](bool) { ready = true; });
  spin([&] { return ready; }, 30);

  std::vector<double> lateness;
  std::optional<Clock::time_point> firstShown;
  widget->onFrame = [&](const PreviewFrame& frame, Clock::time_point shown) {
    if (!firstShown) firstShown = shown;
    lateness.push_back(std::chrono::duration<double, std::milli>(shown - frame.due).count());
  };
  bool ended = false;
  build.item->addEndObserver([&] { ended = true; });
  const double cpuStart = processorSeconds();
  const auto wallStart = Clock::now();
  player->play();
  spin([&] { return ended; }, seconds + 30);
  const auto wallEnd = Clock::now();
  const double wall = std::chrono::duration<double>(wallEnd - wallStart).count();
  // Playing starts once its first frames are composed: the rate counts from the first frame.
  const double startDelay =
      firstShown ? std::chrono::duration<double>(*firstShown - wallStart).count() : 0;
  const double shownFor =
      std::chrono::duration<double>(wallEnd - firstShown.value_or(wallStart)).count();
  const double cpu = processorSeconds() - cpuStart;
  const PreviewEngine::Statistics playing = real.statistics();

  // Random seeks while paused, each waited for until its frame is on screen, each after its
  // reference.
  // Threaded as the preview's reader is, so that the ratio compares the same decoding.
  std::unique_ptr<media::VideoDecoder> plain = media::VideoDecoder::open(take.screenVideoFile());
  plain->startThreaded(media::SeekableVideoReader::frameThreads);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> times(0, seconds - 0.05);
  std::vector<double> seekLatency;
  std::vector<double> referenceLatency;
  for (int i = 0; i < 50; ++i) {
    const double t = playerTime(times(random)).seconds();
    referenceLatency.push_back(plainSeekMilliseconds(*plain, t, 60));
    bool shown = false;
    Clock::time_point shownAt;
    widget->onFrame = [&](const PreviewFrame& frame, Clock::time_point at) {
      if (std::abs(frame.time - t) < 1e-9) {
        shown = true;
        shownAt = at;
      }
    };
    const auto start = Clock::now();
    player->seek(playerTime(t), {0, 1}, {0, 1}, {});
    spin([&] { return shown; }, 10);
    if (shown)
      seekLatency.push_back(std::chrono::duration<double, std::milli>(shownAt - start).count());
  }
  widget->onFrame = nullptr;
  player.reset();

  const double decode =
      bench::timeFfmpeg({"-i", take.screenVideoFile().string(), "-f", "null", "-"});
  const int cores = usableCpuCount();
  std::printf("preview of a %d s take, 2880x1800 at 60 fps, 1920x1080 output in a %dx%d view\n",
              seconds, view.width(), view.height());
  std::printf("playing: %.1f fps presented (%lld frames in %.2f s), %lld dropped\n",
              static_cast<double>(playing.presented) / shownFor,
              static_cast<long long>(playing.presented), shownFor,
              static_cast<long long>(playing.dropped));
  std::printf("start: first frame %.0f ms after play\n", startDelay * 1000);
  std::printf("due to presentation: p50 %.1f ms, p95 %.1f ms\n", percentile(lateness, 0.5),
              percentile(lateness, 0.95));
  std::printf("processor: %.2f of %d cores (%.0f%% of the machine)\n", cpu / wall, cores,
              100.0 * cpu / wall / cores);
  const double seek50 = percentile(seekLatency, 0.5);
  const double seek95 = percentile(seekLatency, 0.95);
  const double reference50 = percentile(referenceLatency, 0.5);
  const double reference95 = percentile(referenceLatency, 0.95);
  std::printf("seeks: %zu of 50 shown, p50 %.1f ms, p95 %.1f ms\n", seekLatency.size(), seek50,
              seek95);
  std::printf("reference (threaded as ours, seek and decode only): p50 %.1f ms, p95 %.1f ms\n",
              reference50, reference95);
  if (reference50 > 0 && reference95 > 0) {
    std::printf("seek ratio against the reference: p50 %.2f, p95 %.2f\n", seek50 / reference50,
                seek95 / reference95);
  }
  if (decode > 0) {
    std::printf("floor: ffmpeg decodes recording.mov at %.1f fps\n", seconds * 60 / decode);
  }
  return 0;
}
