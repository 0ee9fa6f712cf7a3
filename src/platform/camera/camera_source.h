#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture_error.h"

namespace brimlet::platform {

enum class CameraPixelFormat {
  yuyv,   // packed 4:2:2, Y0 U Y1 V
  nv12,   // 4:2:0, a Y plane followed by interleaved U V
  mjpeg,  // one JPEG picture per frame
};

// One picture as the camera delivered it, stamped on the host clock.
struct CameraFrame {
  int width = 0;
  int height = 0;
  CameraPixelFormat format = CameraPixelFormat::yuyv;
  // Bytes per row of the Y (or packed) plane; the NV12 chroma plane has the
  // same stride and follows the Y plane. Unused for MJPEG.
  int bytesPerLine = 0;
  // Shared, so that handing a frame to another thread copies no pixels.
  std::shared_ptr<const std::vector<std::uint8_t>> data;
  double hostTime = 0;  // seconds (platform::hostTimeSeconds)
};

// A camera as the user picks it: an id that stays the same across
// replugging and a name to show.
struct CameraDevice {
  std::string id;
  std::string name;
  bool operator==(const CameraDevice&) const = default;
};

// A picture size a camera is asked for.
struct CameraSize {
  int width = 0;
  int height = 0;
  bool operator==(const CameraSize&) const = default;
};
// What a take records, and what the record page's live preview shows.
inline constexpr CameraSize recordingCameraSize{1280, 720};
inline constexpr CameraSize previewCameraSize{640, 480};

// One open camera. Frames are delivered on a thread of the source's own,
// one at a time; the handler must return quickly (it hands the frame on).
class CameraSource {
 public:
  using FrameHandler = std::function<void(const CameraFrame&)>;

  virtual ~CameraSource() = default;
  // Configures the camera (the size it was opened for when offered, else
  // the largest size below it, else the smallest above) and starts
  // delivering. Throws CaptureError: step cameraNoFormat when it offers
  // nothing we can record, `other` (with the call and the system's reason)
  // when the device cannot be used.
  virtual void start(FrameHandler onFrame) = 0;
  // Stops delivering; no handler runs once this returns. Harmless twice.
  virtual void stop() = 0;
};

// The cameras of the machine.
class CameraSystem {
 public:
  virtual ~CameraSystem() = default;
  // In a stable order.
  virtual std::vector<CameraDevice> cameras() = 0;
  // The camera with the id, not yet started, to deliver pictures of the
  // `wanted` size or the nearest size below it; null when none has it.
  virtual std::unique_ptr<CameraSource> open(const std::string& id, CameraSize wanted) = 0;
  // Whether a video device can be opened at all (the user may use cameras).
  virtual bool canOpenCameras() = 0;
};

}  // namespace brimlet::platform
