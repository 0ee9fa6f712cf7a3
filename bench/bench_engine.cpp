// Times the image engine's Lanczos resize of a 2880 x 1800 screen picture to the screen rectangle
// of a 1920 x 1080 output (1728 x 1080) against libswscale's Lanczos resize of the same picture,
// in the same run, on one thread and on all cores, and prints the ratios. Also prints the times
// of the other per-frame operations at the output size, for reference.
//
// Usage: bench_engine [seconds per measurement, default 1.5]
#include "bench_screen.h"
#include "render/engine/blur.h"
#include "render/engine/composite.h"
#include "render/engine/image.h"
#include "render/engine/paint.h"
#include "render/engine/parallel.h"
#include "render/engine/resample.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace engine = brimlet::engine;

namespace {

using brimlet::bench::kSourceHeight;
using brimlet::bench::kSourceWidth;
using brimlet::bench::makeScreen;
constexpr int kTargetWidth = 1728, kTargetHeight = 1080;

struct SwsDeleter {
  void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

std::unique_ptr<SwsContext, SwsDeleter> makeScaler(int threads) {
  std::unique_ptr<SwsContext, SwsDeleter> c(sws_alloc_context());
  av_opt_set_int(c.get(), "srcw", kSourceWidth, 0);
  av_opt_set_int(c.get(), "srch", kSourceHeight, 0);
  av_opt_set_int(c.get(), "dstw", kTargetWidth, 0);
  av_opt_set_int(c.get(), "dsth", kTargetHeight, 0);
  av_opt_set_int(c.get(), "src_format", AV_PIX_FMT_RGBA, 0);
  av_opt_set_int(c.get(), "dst_format", AV_PIX_FMT_RGBA, 0);
  av_opt_set_int(c.get(), "sws_flags", SWS_LANCZOS, 0);
  av_opt_set_int(c.get(), "threads", threads, 0);
  if (sws_init_context(c.get(), nullptr, nullptr) < 0) {
    std::fprintf(stderr, "libswscale cannot scale RGBA\n");
    std::exit(1);
  }
  return c;
}

// The median time of one call in milliseconds, calling it for about `seconds`.
double measure(double seconds, const std::function<void()>& call) {
  using Clock = std::chrono::steady_clock;
  call();  // warm up caches and kernels
  std::vector<double> times;
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until || times.size() < 5) {
    const auto start = Clock::now();
    call();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const double seconds = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 1.5;
  const int cores = engine::availableThreads();

  const engine::Image screen = makeScreen();
  engine::Image target(kTargetWidth, kTargetHeight);
  const engine::AxisMap map{static_cast<double>(kTargetWidth) / kSourceWidth,
                            static_cast<double>(kTargetHeight) / kSourceHeight, 0, 0};
  const auto engineResize = [&] { engine::resample(screen, target, map, target.rect()); };

  std::unique_ptr<AVFrame, FrameDeleter> src(av_frame_alloc()), dst(av_frame_alloc());
  src->format = AV_PIX_FMT_RGBA;
  src->width = kSourceWidth;
  src->height = kSourceHeight;
  src->data[0] = const_cast<std::uint8_t*>(screen.bits());
  src->linesize[0] = static_cast<int>(screen.bytesPerLine());
  dst->format = AV_PIX_FMT_RGBA;
  dst->width = kTargetWidth;
  dst->height = kTargetHeight;
  if (av_frame_get_buffer(dst.get(), 0) < 0) return 1;
  const auto swsResize = [&](SwsContext* c) {
    if (sws_scale_frame(c, dst.get(), src.get()) < 0) std::exit(1);
  };
  auto swsSingle = makeScaler(1);
  auto swsAll = makeScaler(cores);

  std::printf("Lanczos resize %dx%d -> %dx%d, RGBA, median ms per frame (%d cores)\n", kSourceWidth,
              kSourceHeight, kTargetWidth, kTargetHeight, cores);
  double engineOne, engineAll;
  {
    engine::ThreadLimit one(1);
    engineOne = measure(seconds, engineResize);
  }
  engineAll = measure(seconds, engineResize);
  const double swsOne = measure(seconds, [&] { swsResize(swsSingle.get()); });
  const double swsMany = measure(seconds, [&] { swsResize(swsAll.get()); });
  std::printf("  %-26s %8.2f ms   %7.1f fps\n", "libswscale, 1 thread", swsOne, 1000 / swsOne);
  std::printf("  %-26s %8.2f ms   %7.1f fps\n", "engine, 1 thread", engineOne, 1000 / engineOne);
  std::printf("  %-26s %8.2f ms   %7.1f fps\n", "libswscale, all cores", swsMany, 1000 / swsMany);
  std::printf("  %-26s %8.2f ms   %7.1f fps\n", "engine, all cores", engineAll, 1000 / engineAll);
  std::printf("  ratio engine / libswscale: %.2f on 1 thread, %.2f on all cores\n",
              engineOne / swsOne, engineAll / swsMany);

  // The other operations at the output size, for reference.
  const engine::Image frame = engine::resize(screen, QSize(1920, 1080));
  const engine::Mask mask =
      engine::roundedRectMask(QRectF(96, 0, 1728, 1080), 20, QRect(0, 0, 1920, 1080));
  engine::Image canvas(1920, 1080);
  struct Named {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<Named> others = {
      {"camera view x1.6, lanczos",
       [&] {
         engine::resample(frame, canvas, {1.6, 1.6, -500, -300}, canvas.rect());
       }},
      {"camera view x1.6, linear",
       [&] {
         engine::resample(frame, canvas, {1.6, 1.6, -500, -300}, canvas.rect(),
                          engine::Filter::linear);
       }},
      {"masked composite over", [&] { engine::compositeOver(frame, canvas, {.mask = &mask}); }},
      {"motion blur r=20", [&] { (void)engine::motionBlur(frame, 20, 0.5); }},
      {"zoom blur amount=20", [&] { (void)engine::zoomBlur(frame, QPointF(960, 540), 20); }},
      {"gaussian blur sigma=15", [&] { (void)engine::gaussianBlur(frame, 15); }},
  };
  std::printf("Other operations on 1920x1080, median ms (1 thread / all cores)\n");
  for (const Named& op : others) {
    double one;
    {
      engine::ThreadLimit limit(1);
      one = measure(seconds / 3, op.call);
    }
    const double all = measure(seconds / 3, op.call);
    std::printf("  %-26s %8.2f / %6.2f\n", op.name, one, all);
  }
  return 0;
}
