#include "editor/render_plan_box.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "editor/preview_player.h"
#include "render_plan_test_support.h"

namespace brimlet {
namespace {

TEST(RenderPlanBoxTest, ReadersSeeOneWholePlanWhileItIsReplaced) {
  const compositor_testing::Recording recording({}, 4);
  const auto first = std::make_shared<const RenderPlan>(RenderPlan::make(recording.bundle, false));
  RecordingEdit tall;
  tall.format = OutputFormat::tall;
  const auto second = std::make_shared<const RenderPlan>(first->applyingEdit(tall));
  RenderPlanBox box(first);

  std::atomic<bool> done = false;
  std::atomic<int> mixed = 0;
  std::thread reader([&] {
    while (!done) {
      const auto plan = box.plan();
      if (plan != first && plan != second) ++mixed;
    }
  });
  for (int i = 0; i < 2000; ++i) box.replace(i % 2 ? first : second);
  done = true;
  reader.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(box.plan(), first);
}

TEST(PreviewPlayerTest, PlayerTimesRoundToTheTimescale) {
  EXPECT_EQ(playerTime(8), (media::MediaTime{4800, 600}));
  EXPECT_EQ(playerTime(1.0 / 3), (media::MediaTime{200, 600}));
  EXPECT_EQ(playerTime(0.5, 90000), (media::MediaTime{45000, 90000}));
}

}  // namespace
}  // namespace brimlet
