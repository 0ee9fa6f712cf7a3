#include <gtest/gtest.h>

#include "platform/v4l2/v4l2_camera.h"

namespace brimlet::platform {
namespace {

// Machines that run the tests have no camera; these hold on any machine.
TEST(V4l2CameraSystem, UnknownIdOpensNothingAndListedCamerasHaveNames) {
  V4l2CameraSystem system;
  EXPECT_EQ(system.open("usb-No_Such_Camera-video-index0"), nullptr);
  for (const CameraDevice& camera : system.cameras()) {
    EXPECT_FALSE(camera.id.empty());
    EXPECT_FALSE(camera.name.empty()) << camera.id;
    EXPECT_NE(system.open(camera.id), nullptr) << camera.id;
  }
}

}  // namespace
}  // namespace brimlet::platform
