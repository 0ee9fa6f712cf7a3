#pragma once

// The program's main window as a person meets it: its pages, and the
// settings inside it as the program makes them, over a recording controller
// of fake recorders, fake sound and camera devices and settings in memory.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <memory>

#include "../capture/fake_audio_server.h"
#include "../library/window_fixture.h"
#include "capture/privacy_settings.h"
#include "capture/recording_devices.h"
#include "capture/recording_devices_binding.h"
#include "library/main_window.h"
#include "platform/camera/fake_camera.h"
#include "platform/capture_access.h"
#include "settings/settings_view.h"

namespace brimlet::testing {

// Everything may be used but the input devices.
struct TestAccess final : platform::CaptureAccess {
  bool canCaptureScreen() override { return true; }
  bool canListenToInput() override { return false; }
  bool canRecordSound() override { return true; }
  bool canUseCameras() override { return true; }
};

class AppWindowTest : public WindowTest {
 protected:
  AppWindowTest() {
    setPrivacySettingsPresenter([](const std::string&) {});
    settings.setRecordingsFolder(recordings);
    // A device name no longer than "No microphone": longer ones are shortened.
    sound->inputs = {{"alsa_input.usb", "USB Mic"}};
    mirrorRecordingDevices(devices, *controller);
    devices.refreshMicrophones();
    devices.refreshCameras();
  }
  ~AppWindowTest() override { setPrivacySettingsPresenter({}); }

  std::unique_ptr<MainWindow> makeWindow() {
    auto window = std::make_unique<MainWindow>(
        *controller, MainWindow::Services{
                         navigation, looks, shortcuts, updates, [](const std::filesystem::path&) {},
                         [this]() -> QWidget* {
                           SettingsView::Stores stores{navigation, settings, looks, updates, [] {}};
                           stores.controller = controller.get();
                           stores.devices = &devices;
                           stores.shortcuts = &shortcuts;
                           stores.showsSidebar = false;
                           return new SettingsView(std::move(stores));
                         },
                         loggedChoices(), [] {}});
    window->show();
    settle();
    return window;
  }

  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  std::shared_ptr<TestAccess> access = std::make_shared<TestAccess>();
  std::shared_ptr<FakeAudioServer> sound = std::make_shared<FakeAudioServer>();
  std::shared_ptr<platform::FakeCameraSystem> cameras =
      std::make_shared<platform::FakeCameraSystem>();
  RecordingDevices devices{defaults, access, sound, cameras};
};

}  // namespace brimlet::testing
