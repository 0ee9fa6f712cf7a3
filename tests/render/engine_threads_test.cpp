#include "engine_test_support.h"
#include "render/engine/blur.h"
#include "render/engine/composite.h"
#include "render/engine/paint.h"
#include "render/engine/parallel.h"
#include "render/engine/resample.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace brimlet::engine {
namespace {

TEST(EngineThreads, ParallelForRunsEveryIndexOnceEvenWhenNested) {
  for (int count : {1, 7, 100, 1000}) {
    for (int grain : {1, 3, 64}) {
      std::vector<std::atomic<int>> hits(count);
      parallelFor(count, grain, [&](int begin, int end) {
        EXPECT_LE(0, begin);
        EXPECT_LE(end, count);
        for (int i = begin; i < end; ++i) {
          // A nested loop on a worker must finish even when every worker is busy.
          std::atomic<int> inner{0};
          parallelFor(8, 1, [&](int b, int e) { inner += e - b; });
          EXPECT_EQ(inner, 8);
          ++hits[i];
        }
      });
      for (int i = 0; i < count; ++i) ASSERT_EQ(hits[i], 1) << count << "/" << grain << ": " << i;
    }
  }
  std::atomic<int> serialThreads{0};
  {
    ThreadLimit one(1);
    EXPECT_EQ(availableThreads(), 1);
    const auto self = std::this_thread::get_id();
    parallelFor(100, 1, [&](int, int) { serialThreads += std::this_thread::get_id() != self; });
  }
  EXPECT_EQ(serialThreads, 0);
}

// Everything a frame does, from shared inputs into a target of its own.
Image renderFrame(const Image& screen, const Image& background, const Mask& mask) {
  Image frame = background;  // shares pixels until written
  resample(screen, frame, {0.37, 0.37, 3.25, 2.5}, QRect(3, 2, 110, 70));
  compositeOver(gaussianBlur(screen, 2.5), frame, {.at = {10, 10}, .opacity = 0.4, .mask = &mask});
  frame = motionBlur(frame, 6, 0.7);
  frame = zoomBlur(frame, QPointF(60, 40), 9);
  return colorMatrix(frame, {.a = {0, 0, 0, 0.8}});
}

TEST(EngineThreads, ThreadsRenderingFromSharedInputsGetIdenticalResults) {
  const Image screen = testing::imageOf(300, 200, [](int x, int y) {
    return Pixel{static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(x * 3),
                 static_cast<std::uint8_t>(y), 255};
  });
  Image background(120, 80);
  linearGradient(background, background.rect(), QPointF(0, 0), Color{0.2, 0.3, 0.9, 1},
                 QPointF(0, 80), Color{0.9, 0.4, 0.1, 1});
  const Mask mask = roundedRectMask(QRectF(10, 10, 90, 60), 12, QRect(0, 0, 120, 80));

  Image serial;
  {
    ThreadLimit one(1);
    serial = renderFrame(screen, background, mask);
  }
  std::vector<Image> results(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) results[t] = renderFrame(screen, background, mask);
    });
  }
  for (auto& thread : threads) thread.join();
  for (const Image& result : results) EXPECT_EQ(result, serial);
}

}  // namespace
}  // namespace brimlet::engine
