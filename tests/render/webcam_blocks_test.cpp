// An edit.json that agents or other programs wrote with thousands of webcam
// blocks: a plan's memory must follow what a frame draws, not the block count.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "model/webcam_look.h"
#include "render/engine/paint.h"
#include "render/render_plan.h"
#include "render_plan_test_support.h"

namespace brimlet {
namespace {

using namespace compositor_testing;

// The peak resident memory of this process so far, in megabytes (VmHWM).
long peakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6)) / 1024;
  }
  return 0;
}

TEST(WebcamBlocks, ThousandsOfOverlappingBlocksTakeTheMemoryOfTheFewDrawn) {
  const Recording recording({moveTo(0.1, 50, 50)}, 10);
  RecordingEdit edit;  // 16:9: 1920 x 1080, the largest bubbles
  std::vector<WebcamSpan> spans;
  for (int i = 0; i < 3000; ++i) {
    WebcamSpan span{QUuid::createUuid(), 0.001 * i, 10};
    span.size = 1e6 + i;
    span.cornerRadius = 1e9 + i;
    span.shape = WebcamStyle::Shape::roundedSquare;
    span.corner = i % 2 ? WebcamStyle::Corner::topLeft : WebcamStyle::Corner::bottomRight;
    spans.push_back(span);
  }
  edit.webcamSpans = spans;
  recording.writeEdit(edit);
  ASSERT_GT(std::filesystem::file_size(recording.bundle.editFile()), 300'000u);

  [[maybe_unused]] const long before = peakResidentMegabytes();
  const RenderPlan plan = RenderPlan::make(recording.bundle, true);
  EXPECT_EQ(plan.spanBubbles()->size(), 0u) << "nothing is made before it is drawn";
  const engine::Image camera = engine::solid(QSize(160, 120), engine::Color{1, 0, 1});
  // Overlapping blocks cut one another short; the later ones last.
  int drawn = 0;
  for (int i = 0; i < 40; ++i) drawn += plan.webcamOverlay(camera, 0.25 * i + 0.1) ? 1 : 0;
  EXPECT_GE(drawn, 20);
  EXPECT_GE(plan.spanBubbles()->size(), 1u);
  EXPECT_LE(plan.spanBubbles()->size(), WebcamBubbleCache::keptLooks);
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizer build keeps freed memory aside, so only the plain build
  // measures; the bound is loose, the fault took gigabytes.
  EXPECT_LT(peakResidentMegabytes() - before, 300);
#endif
}

}  // namespace
}  // namespace brimlet
