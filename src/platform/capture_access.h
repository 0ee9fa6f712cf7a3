#pragma once

#include <memory>

namespace brimlet::platform {

class AudioServer;
class CameraSystem;

// What the desktop lets this program record. Linux asks no per-program
// consent: a permission reads as granted when its service can be reached.
// The checks never prompt; each asks afresh and blocks for a round trip at
// most (on Wayland an answer of the portal, which comes through the main
// thread): call them on a worker thread, never on the main one.
class CaptureAccess {
 public:
  virtual ~CaptureAccess() = default;
  // The display server can be captured: on X11 the server answers, on
  // Wayland the desktop's screen-sharing portal does (a few seconds at most
  // when it has to be started).
  virtual bool canCaptureScreen() = 0;
  // The desktop's input can be listened to (XInput2 on X11; on Wayland a
  // keyboard or pointer device of the kernel can be read).
  virtual bool canListenToInput() = 0;
  // The sound server answers.
  virtual bool canRecordSound() = 0;
  // A video device can be opened.
  virtual bool canUseCameras() = 0;
};

// Whether the machine has a video device at all. Without one a camera that
// cannot be used is missing, not refused. Reads /dev; does not block.
bool hasVideoDevices();

// The checks of this desktop session over its sound server and cameras.
std::unique_ptr<CaptureAccess> makeDesktopCaptureAccess(std::shared_ptr<AudioServer> sound,
                                                        std::shared_ptr<CameraSystem> cameras);

}  // namespace brimlet::platform
