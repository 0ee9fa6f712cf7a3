// Times composed output frames against a plain resize. A generated ten-second take (2880 x 1800
// screen at two pixels per point, clicks that zoom automatically, a recorded cursor, key presses,
// the webcam bubble) is rendered into 1920 x 1080 frames by a render plan; the reference is
// libswscale's Lanczos resize of the same screen frame to the size of the plan's screen
// rectangle, measured in the same run. Printed: milliseconds per frame on one thread and frames
// per second with every core rendering frames of its own, each against the reference run the
// same way, for the take as a whole and for the frames of a camera move with motion blur 1.
//
// Usage: bench_compose [passes over the take, default 1]

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "base/cpu_count.h"
#include "bench_screen.h"
#include "model/recording_bundle.h"
#include "model/recording_edit.h"
#include "platform/atomic_file.h"
#include "render/engine/image.h"
#include "render/engine/parallel.h"
#include "render/render_plan.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace engine = brimlet::engine;
using brimlet::InputEvent;

namespace {

using brimlet::bench::kSourceHeight;
using brimlet::bench::kSourceWidth;
using brimlet::bench::makeScreen;
constexpr double kDuration = 10;

engine::Image makeWebcam() {
  engine::Image camera(1280, 720);
  QPainter p(&camera.qimage());
  QLinearGradient gradient(0, 0, 1280, 720);
  gradient.setColorAt(0, QColor(200, 150, 120));
  gradient.setColorAt(1, QColor(60, 80, 120));
  p.fillRect(0, 0, 1280, 720, gradient);
  p.setBrush(QColor(230, 190, 160));
  p.drawEllipse(QPointF(640, 330), 170, 220);
  return camera;
}

InputEvent event(double t, InputEvent::Kind kind, double x, double y) {
  InputEvent e;
  e.t = t;
  e.kind = kind;
  e.x = x;
  e.y = y;
  if (kind == InputEvent::Kind::mouseDown || kind == InputEvent::Kind::mouseUp) e.button = 0;
  return e;
}

// Writes the take into `folder`: the pointer wanders at 60 events per second, clicks four times
// and the user types a shortcut every half second.
brimlet::RecordingBundle writeTake(const std::filesystem::path& folder, double motionBlur) {
  brimlet::RecordingBundle bundle{folder};
  std::filesystem::create_directories(bundle.cursorsFolder());
  brimlet::RecordingMeta meta;
  meta.captureRect = {0, 0, 1440, 900};
  meta.pointPixelScale = 2;
  meta.videoWidth = kSourceWidth;
  meta.videoHeight = kSourceHeight;
  meta.duration = kDuration;
  brimlet::platform::writeFileAtomically(bundle.metaFile(), brimlet::encodeRecordingJson(meta));

  brimlet::EventLog log;
  const double clicks[] = {1.0, 3.5, 6.0, 8.5};
  for (int i = 0; i <= 600; ++i) {
    const double t = i / 60.0;
    const QPointF p(720 + 600 * std::sin(t * 0.7), 450 + 380 * std::sin(t * 1.1));
    log.events.push_back(event(t, InputEvent::Kind::move, p.x(), p.y()));
    for (double c : clicks) {
      if (std::abs(t - c) < 1e-9) {
        log.events.push_back(event(t, InputEvent::Kind::mouseDown, p.x(), p.y()));
        log.events.push_back(event(t + 0.08, InputEvent::Kind::mouseUp, p.x(), p.y()));
      }
    }
    if (i % 30 == 15) {
      InputEvent key;
      key.t = t;
      key.kind = InputEvent::Kind::keyDown;
      key.keyCode = i % 60 == 15 ? 8 : 9;
      key.flags = 0x100000;
      log.events.push_back(key);
    }
  }
  std::stable_sort(log.events.begin(), log.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
  InputEvent cursor;
  cursor.kind = InputEvent::Kind::cursor;
  cursor.cursorID = 0;
  log.events.insert(log.events.begin(), cursor);
  bundle.writeEvents(log);

  QImage arrow(64, 64, QImage::Format_ARGB32);
  arrow.fill(Qt::transparent);
  {
    QPainter p(&arrow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.setPen(QPen(Qt::white, 4));
    p.drawPolygon(QPolygonF({QPointF(4, 4), QPointF(4, 52), QPointF(18, 40), QPointF(36, 40)}));
  }
  const auto png = folder / "arrow.png";
  arrow.save(QString::fromStdString(png.string()));
  bundle.writeCursors({{0, "cursor-0.png", 2, 2, 32, 32}}, {{0, brimlet::platform::readFile(png)}});

  brimlet::RecordingEdit edit;
  edit.keys = brimlet::KeystrokeStyle();
  edit.cursor = brimlet::CursorStyle();
  edit.cursor->ripple = true;
  edit.cursor->highlight = true;
  if (motionBlur > 0) edit.motionBlur = motionBlur;
  brimlet::platform::writeFileAtomically(bundle.editFile(),
                                         brimlet::RecordingEdit::encodeJSON(edit));
  return bundle;
}

struct SwsDeleter {
  void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// A single-threaded libswscale Lanczos resize of the screen to `size`.
class Resizer {
 public:
  Resizer(const engine::Image& screen, QSize size)
      : src_(av_frame_alloc()), dst_(av_frame_alloc()) {
    context_.reset(sws_alloc_context());
    av_opt_set_int(context_.get(), "srcw", kSourceWidth, 0);
    av_opt_set_int(context_.get(), "srch", kSourceHeight, 0);
    av_opt_set_int(context_.get(), "dstw", size.width(), 0);
    av_opt_set_int(context_.get(), "dsth", size.height(), 0);
    av_opt_set_int(context_.get(), "src_format", AV_PIX_FMT_RGBA, 0);
    av_opt_set_int(context_.get(), "dst_format", AV_PIX_FMT_RGBA, 0);
    av_opt_set_int(context_.get(), "sws_flags", SWS_LANCZOS, 0);
    av_opt_set_int(context_.get(), "threads", 1, 0);
    if (sws_init_context(context_.get(), nullptr, nullptr) < 0) {
      std::fprintf(stderr, "libswscale cannot scale RGBA\n");
      std::exit(1);
    }
    src_->format = AV_PIX_FMT_RGBA;
    src_->width = kSourceWidth;
    src_->height = kSourceHeight;
    src_->data[0] = const_cast<std::uint8_t*>(screen.bits());
    src_->linesize[0] = static_cast<int>(screen.bytesPerLine());
    dst_->format = AV_PIX_FMT_RGBA;
    dst_->width = size.width();
    dst_->height = size.height();
    if (av_frame_get_buffer(dst_.get(), 0) < 0) std::exit(1);
  }
  void run() {
    if (sws_scale_frame(context_.get(), dst_.get(), src_.get()) < 0) std::exit(1);
  }

 private:
  std::unique_ptr<SwsContext, SwsDeleter> context_;
  std::unique_ptr<AVFrame, FrameDeleter> src_, dst_;
};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs work(i) for i in [0, count) on `threads` threads, each taking the next index, each
// limited to one engine thread; returns the wall time in seconds.
double runOn(int threads, int count, const std::function<void(int)>& work) {
  std::atomic<int> next{0};
  const auto start = Clock::now();
  std::vector<std::thread> pool;
  for (int k = 0; k < threads; ++k) {
    pool.emplace_back([&] {
      const engine::ThreadLimit alone(1);
      for (int i = next++; i < count; i = next++) work(i);
    });
  }
  for (std::thread& thread : pool) thread.join();
  return secondsSince(start);
}

struct Figures {
  double oneThreadMs = 0;
  double allCoresFps = 0;
};

Figures measureFrames(const brimlet::RenderPlan& plan, const std::vector<double>& times,
                      const engine::Image& screen, const engine::Image& webcam, int cores) {
  Figures f;
  const auto render = [&](int i) { (void)plan.render(screen, webcam, times[i]); };
  render(0);
  const int n = static_cast<int>(times.size());
  f.oneThreadMs = runOn(1, n, render) * 1000 / n;
  f.allCoresFps = n / runOn(cores, n, render);
  return f;
}

Figures measureResize(const engine::Image& screen, QSize size, int count, int cores) {
  Figures f;
  std::vector<std::unique_ptr<Resizer>> resizers;
  for (int k = 0; k < cores; ++k) resizers.push_back(std::make_unique<Resizer>(screen, size));
  resizers[0]->run();
  f.oneThreadMs = runOn(1, count, [&](int) { resizers[0]->run(); }) * 1000 / count;
  std::atomic<int> slot{0};
  thread_local int mine = -1;
  f.allCoresFps = count / runOn(cores, count, [&](int) {
                    if (mine < 0) mine = slot++;
                    resizers[mine]->run();
                  });
  return f;
}

void print(const char* name, const Figures& frames, const Figures& reference) {
  std::printf("  %-34s %7.2f ms (x%.2f)   %7.1f fps (x%.2f)\n", name, frames.oneThreadMs,
              frames.oneThreadMs / reference.oneThreadMs, frames.allCoresFps,
              reference.allCoresFps / frames.allCoresFps);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const int cores = brimlet::usableCpuCount();
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const std::filesystem::path root = dir.path().toStdString();

  const engine::Image screen = makeScreen();
  const engine::Image webcam = makeWebcam();
  const brimlet::RenderPlan plan =
      brimlet::RenderPlan::make(writeTake(root / "a.brimlet", 0), true);
  const brimlet::RenderPlan blurred =
      brimlet::RenderPlan::make(writeTake(root / "b.brimlet", 1), true);
  const QSize screenSize = plan.compositor()->layout().screenRect.size().toSize();

  // Every output frame of the take, and the frames where the camera moves or zooms.
  std::vector<double> all, moving;
  const double fd = 1.0 / static_cast<double>(plan.settings()->frameRate);
  for (int pass = 0; pass < passes; ++pass) {
    for (double t = 0; t < kDuration; t += fd) {
      all.push_back(t);
      const auto a = blurred.path()->sample(t - fd), b = blurred.path()->sample(t);
      if (t > 0 && (a.center != b.center || a.scale != b.scale)) moving.push_back(t);
    }
  }
  int zoomed = 0;
  for (double t : all) zoomed += plan.path()->sample(t).scale > 1.01 ? 1 : 0;

  std::printf(
      "Composed 1920x1080 frames from a %dx%d screen; reference: libswscale Lanczos to "
      "%dx%d\n",
      kSourceWidth, kSourceHeight, screenSize.width(), screenSize.height());
  std::printf("%zu frames, %d of them zoomed; %zu with the camera moving; %d cores\n", all.size(),
              zoomed, moving.size(), cores);
  std::printf("  %-34s %7s per frame on 1 thread   all cores, a frame per thread\n", "", "");
  const Figures reference = measureResize(screen, screenSize, static_cast<int>(all.size()), cores);
  print("libswscale resize (reference)", reference, reference);
  print("composed frame", measureFrames(plan, all, screen, webcam, cores), reference);
  print("composed, motion blur 1, moving", measureFrames(blurred, moving, screen, webcam, cores),
        reference);
  std::printf(
      "(x: composed time over the reference's; 1 thread in ms, all cores in frames per "
      "second)\n");

  // One frame at a time with the engine spreading rows over the cores, as a preview does.
  const auto start = Clock::now();
  for (double t : all) (void)plan.render(screen, webcam, t);
  std::printf("  one frame at a time, rows over all cores: %.2f ms per frame\n",
              secondsSince(start) * 1000 / static_cast<double>(all.size()));
  return 0;
}
