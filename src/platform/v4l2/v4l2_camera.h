#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/camera/camera_source.h"
#include "platform/file_descriptor.h"

namespace brimlet::platform {

// One picture format a camera offers: a pixel format (a V4L2 four-character
// code) at a size.
struct CameraFormatOffer {
  std::uint32_t fourcc = 0;
  int width = 0;
  int height = 0;
  bool operator==(const CameraFormatOffer&) const = default;
};

// The offer to configure for `wanted`: that size when offered, else the
// largest one (by area) that is nowhere larger, else the smallest larger one;
// at an equal size NV12, then YUYV, then MJPEG. None when every offer is of
// another pixel format.
std::optional<CameraFormatOffer> chooseCameraFormat(const std::vector<CameraFormatOffer>& offers,
                                                    CameraSize wanted);

// A camera through V4L2 memory-mapped streaming at the size chosen by
// chooseCameraFormat. Frames are stamped with the driver's monotonic time
// when it gives one, else with the time they were taken from the driver.
// Not mirrored.
class V4l2CameraSource final : public CameraSource {
 public:
  V4l2CameraSource(std::filesystem::path device, CameraSize wanted);
  ~V4l2CameraSource() override;

  void start(FrameHandler onFrame) override;
  void stop() override;

 private:
  struct Mapping {
    void* address = nullptr;
    std::size_t length = 0;
  };
  void configure();
  void release();

  std::filesystem::path device_;
  CameraSize wanted_;
  FileDescriptor fd_;
  std::vector<Mapping> buffers_;
  CameraFrame layout_;  // size, format and stride of every frame
  std::jthread thread_;
};

// The machine's V4L2 capture devices: the video* nodes of `folder` (/dev),
// ids from its v4l/by-id (the same after replugging; the device node's path
// where a camera has none there), names from the driver's card name. Every
// call opens the devices, which a driver may take seconds to answer: call
// them on a worker thread.
class V4l2CameraSystem final : public CameraSystem {
 public:
  explicit V4l2CameraSystem(std::filesystem::path folder = "/dev") : folder_(std::move(folder)) {}
  std::vector<CameraDevice> cameras() override;
  std::unique_ptr<CameraSource> open(const std::string& id, CameraSize wanted) override;
  bool canOpenCameras() override;

 private:
  std::filesystem::path folder_;
};

// The cameras of /dev, or of the folder BRIMLET_VIDEO_DEVICES names (the
// tests' stand-in for a camera that hangs).
std::shared_ptr<CameraSystem> makeV4l2CameraSystem();

}  // namespace brimlet::platform
