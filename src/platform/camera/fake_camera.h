#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "platform/camera/camera_source.h"

namespace brimlet::platform {

// How a fake camera behaves: a camera that machines without one can record.
struct FakeCameraSettings {
  int width = 640;
  int height = 360;
  CameraPixelFormat format = CameraPixelFormat::nv12;
  double framesPerSecond = 30;
  // Seconds between the start and the first frame.
  double firstFrameDelay = 0;
  // Frames delivered before it falls silent, as an unplugged camera does;
  // none: until stopped.
  std::optional<int> frameLimit;
  // After this many frames the size changes to changedWidth x changedHeight.
  std::optional<int> sizeChangeAfter;
  int changedWidth = 320;
  int changedHeight = 240;
};

// Generates pictures (a bright square moving over a grey field) at the
// chosen rate on a thread of its own, stamped on the host clock. MJPEG is
// not generated.
class FakeCameraSource final : public CameraSource {
 public:
  explicit FakeCameraSource(FakeCameraSettings settings);
  ~FakeCameraSource() override;

  void start(FrameHandler onFrame) override;
  void stop() override;
  // Frames delivered so far.
  int framesDelivered() const { return delivered_; }

  // A picture of the generator (frame index `index`), for tests of readers.
  static CameraFrame makeFrame(int width, int height, CameraPixelFormat format, int index,
                               double hostTime);

 private:
  FakeCameraSettings settings_;
  std::atomic<int> delivered_ = 0;
  std::jthread thread_;
};

// Cameras by id, each opening as a fake camera with its settings.
class FakeCameraSystem final : public CameraSystem {
 public:
  void add(const CameraDevice& device, FakeCameraSettings settings);
  void remove(const std::string& id);
  void setCanOpenCameras(bool can) { canOpen_ = can; }

  std::vector<CameraDevice> cameras() override;
  // The camera delivers its settings' size whatever is wanted; the wanted
  // size is noted.
  std::unique_ptr<CameraSource> open(const std::string& id, CameraSize wanted) override;
  bool canOpenCameras() override { return canOpen_; }
  // The sizes cameras were opened for, in order.
  std::vector<CameraSize> wantedSizes() const;

 private:
  mutable std::mutex mutex_;  // guards devices_ and wanted_
  std::vector<std::pair<CameraDevice, FakeCameraSettings>> devices_;
  std::vector<CameraSize> wanted_;
  std::atomic<bool> canOpen_ = true;
};

}  // namespace brimlet::platform
