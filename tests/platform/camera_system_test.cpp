#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include "platform/v4l2/v4l2_camera.h"

namespace brimlet::platform {
namespace {

// Machines that run the tests have no camera; these hold on any machine.
TEST(V4l2CameraSystem, UnknownIdOpensNothingAndListedCamerasHaveNames) {
  V4l2CameraSystem system;
  EXPECT_EQ(system.open("usb-No_Such_Camera-video-index0", recordingCameraSize), nullptr);
  for (const CameraDevice& camera : system.cameras()) {
    EXPECT_FALSE(camera.id.empty());
    EXPECT_FALSE(camera.name.empty()) << camera.id;
    EXPECT_NE(system.open(camera.id, recordingCameraSize), nullptr) << camera.id;
  }
}

TEST(V4l2CameraFormat, TheWantedSizeOrTheNearestBelowOrTheLeastAbove) {
  constexpr std::uint32_t mjpeg = V4L2_PIX_FMT_MJPEG;
  constexpr std::uint32_t yuyv = V4L2_PIX_FMT_YUYV;
  constexpr std::uint32_t nv12 = V4L2_PIX_FMT_NV12;
  const std::vector<CameraFormatOffer> laptop = {{mjpeg, 1920, 1080},
                                                 {mjpeg, 1280, 720},
                                                 {mjpeg, 640, 480},
                                                 {yuyv, 640, 480},
                                                 {yuyv, 640, 360},
                                                 {yuyv, 320, 240},
                                                 {V4L2_PIX_FMT_H264, 640, 480}};
  struct Case {
    const char* what;
    std::vector<CameraFormatOffer> offers;
    CameraSize wanted;
    std::optional<CameraFormatOffer> chosen;
  };
  const Case cases[] = {
      {"a take: 1280x720", laptop, recordingCameraSize, CameraFormatOffer{mjpeg, 1280, 720}},
      {"the preview: 640x480, undecoded first", laptop, previewCameraSize,
       CameraFormatOffer{yuyv, 640, 480}},
      {"no 640x480: the largest below",
       {{mjpeg, 1280, 720}, {nv12, 640, 360}, {yuyv, 320, 240}},
       previewCameraSize,
       CameraFormatOffer{nv12, 640, 360}},
      {"a larger area that is too wide is no choice",
       {{yuyv, 800, 400}, {yuyv, 480, 360}},
       previewCameraSize,
       CameraFormatOffer{yuyv, 480, 360}},
      {"only larger sizes: the least of them",
       {{mjpeg, 1920, 1080}, {mjpeg, 1280, 720}, {yuyv, 1280, 720}},
       previewCameraSize,
       CameraFormatOffer{yuyv, 1280, 720}},
      {"only pixel formats we cannot read: none",
       {{V4L2_PIX_FMT_H264, 640, 480}},
       previewCameraSize,
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseCameraFormat(c.offers, c.wanted), c.chosen) << c.what;
}

}  // namespace
}  // namespace brimlet::platform
