// The live preview of a display of the test desktop.

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <cstdlib>

#include "capture/live_preview.h"
#include "capture/source_picker.h"
#include "desktop_support.h"
#include "platform/camera/fake_camera.h"
#include "platform/shareable_content.h"

namespace brimlet {
namespace {

TEST(LivePreviewDesktop, ADisplayGivesAPictureWithinASecondAndNoneOnceStopped) {
  if (!testing::haveDisplay()) GTEST_SKIP() << "needs an X server";
  const auto content = platform::shareableContent();
  ASSERT_TRUE(content && !content->displays.empty());
  const QRect frame = content->displays.front().frame;
  ASSERT_EQ(frame.width() * 9, frame.height() * 16) << "the test display is 16:9";
  platform::ContentFilter filter;
  filter.style = platform::ContentFilter::Style::display;
  filter.displayID = content->displays.front().displayID;
  const auto picked = SourcePicker::makePickedSource(filter, *content);
  ASSERT_TRUE(picked);

  LivePreview preview;
  int pictures = 0;
  QObject::connect(&preview, &LivePreview::imageChanged, [&] {
    if (!preview.image().isNull()) ++pictures;
  });
  QElapsedTimer clock;
  clock.start();
  preview.update(*picked, std::nullopt, OutputFormat::wide, FrameStyle{}, WebcamStyle{},
                 std::nullopt);
  ASSERT_TRUE(testing::waitUntil([&] { return !preview.image().isNull(); }, 5));
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_EQ(preview.image().size(), QSize(640, 360));
  if (const char* keep = std::getenv("BRIMLET_KEEP_PREVIEW")) preview.image().save(keep);

  Task<void> stopped = preview.stopAndWait();
  EXPECT_TRUE(preview.image().isNull());
  ASSERT_TRUE(testing::waitUntil([&] { return stopped.isDone(); }, 5));
  const int before = pictures;
  testing::spin(0.5);
  EXPECT_EQ(pictures, before);
  EXPECT_TRUE(preview.image().isNull());
}

// The program's preview reaches the cameras: a chosen camera shows in its
// bubble.
TEST(LivePreviewDesktop, TheDesktopsEnginesShowTheChosenCamera) {
  if (!testing::haveDisplay()) GTEST_SKIP() << "needs an X server";
  const std::optional<PickedSource> picked = testing::firstDisplaySource();
  ASSERT_TRUE(picked);
  auto cameras = std::make_shared<platform::FakeCameraSystem>();
  cameras->add({"cam", "Camera"}, {});

  LivePreview preview(LivePreview::desktopEngines(cameras));
  preview.update(*picked, std::string("cam"), OutputFormat::wide, FrameStyle{}, WebcamStyle{},
                 std::nullopt);
  ASSERT_TRUE(testing::waitUntil([&] { return !cameras->wantedSizes().empty(); }, 5))
      << "the preview opened no camera";
  EXPECT_EQ(cameras->wantedSizes().front(), platform::previewCameraSize);
  Task<void> stopped = preview.stopAndWait();
  ASSERT_TRUE(testing::waitUntil([&] { return stopped.isDone(); }, 5));
}

}  // namespace
}  // namespace brimlet
