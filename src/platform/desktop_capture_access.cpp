#include <xcb/xinput.h>

#include <filesystem>
#include <system_error>

#include "platform/audio/audio_server.h"
#include "platform/camera/camera_source.h"
#include "platform/capture_access.h"
#include "platform/desktop_session.h"
#include "platform/evdev/evdev_device.h"
#include "platform/wayland/screen_cast_portal.h"
#include "platform/x11/xcb_connection.h"

namespace brimlet::platform {

namespace {

class DesktopCaptureAccess final : public CaptureAccess {
 public:
  DesktopCaptureAccess(std::shared_ptr<AudioServer> sound, std::shared_ptr<CameraSystem> cameras)
      : sound_(std::move(sound)), cameras_(std::move(cameras)) {}

  // On Wayland the desktop's portal shares the screen, whether or not an X
  // server (Xwayland) runs beside it.
  bool canCaptureScreen() override {
    if (isWaylandSession()) return wayland::ScreenCastPortal::isAvailableFromWorker();
    return x11::connectToDisplay().has_value();
  }

  bool canListenToInput() override {
    if (isWaylandSession()) return evdev::canReadInputDevices();
    std::optional<x11::Connected> display = x11::connectToDisplay();
    if (!display) return false;
    xcb_connection_t* connection = display->connection.get();
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_input_id);
    if (extension == nullptr || !extension->present) return false;
    const auto version = x11::reply(connection, xcb_input_xi_query_version(connection, 2, 0),
                                    xcb_input_xi_query_version_reply);
    return version && version->major_version >= 2;
  }

  bool canRecordSound() override { return sound_ && sound_->isReachable(); }

  bool canUseCameras() override { return cameras_ && cameras_->canOpenCameras(); }

 private:
  std::shared_ptr<AudioServer> sound_;
  std::shared_ptr<CameraSystem> cameras_;
};

}  // namespace

bool hasVideoDevices() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    if (entry.path().filename().string().rfind("video", 0) == 0) return true;
  }
  return false;
}

std::unique_ptr<CaptureAccess> makeDesktopCaptureAccess(std::shared_ptr<AudioServer> sound,
                                                        std::shared_ptr<CameraSystem> cameras) {
  return std::make_unique<DesktopCaptureAccess>(std::move(sound), std::move(cameras));
}

}  // namespace brimlet::platform
