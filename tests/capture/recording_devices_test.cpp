#include "capture/recording_devices.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "capture/privacy_settings.h"
#include "capture/recording_devices_binding.h"
#include "controller_fixture.h"
#include "fake_audio_server.h"
#include "platform/camera/fake_camera.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

struct FakeAccess final : platform::CaptureAccess {
  bool screen = true;
  bool input = true;
  bool sound = true;
  bool cameras = true;
  int screenChecks = 0;
  bool canCaptureScreen() override {
    screenChecks += 1;
    return screen;
  }
  bool canListenToInput() override { return input; }
  bool canRecordSound() override { return sound; }
  bool canUseCameras() override { return cameras; }
};

struct DevicesFixture {
  testing::TempDir dir;
  platform::JsonFileDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<FakeAccess> access = std::make_shared<FakeAccess>();
  std::shared_ptr<testing::FakeAudioServer> sound = std::make_shared<testing::FakeAudioServer>();
  std::shared_ptr<platform::FakeCameraSystem> cameras =
      std::make_shared<platform::FakeCameraSystem>();
  std::vector<std::string> opened;

  DevicesFixture() {
    setPrivacySettingsPresenter([this](const std::string& anchor) { opened.push_back(anchor); });
    sound->inputs = {{"alsa_input.usb", "USB Microphone"}, {"alsa_input.pci", "Built-in Audio"}};
    cameras->add({"usb-Cam_1234-video-index0", "HD Webcam"}, {});
  }
  ~DevicesFixture() { setPrivacySettingsPresenter({}); }
  std::unique_ptr<RecordingDevices> make() {
    return std::make_unique<RecordingDevices>(defaults, access, sound, cameras);
  }
};

TEST(RecordingDevices, SystemAudioDefaultsToTheScreenPermissionAtFirstLaunch) {
  for (bool screen : {true, false}) {
    DevicesFixture fixture;
    fixture.access->screen = screen;
    EXPECT_EQ(fixture.make()->recordsSystemAudio(), screen);
  }
  DevicesFixture stored;
  stored.defaults.set("recordsSystemAudio", false);
  EXPECT_FALSE(stored.make()->recordsSystemAudio());
}

TEST(RecordingDevices, SystemAudioWithoutScreenCaptureOpensItsHelpAndStaysOn) {
  DevicesFixture fixture;
  fixture.access->screen = false;
  auto devices = fixture.make();
  devices->selectSystemAudio(true);
  EXPECT_TRUE(devices->recordsSystemAudio());
  EXPECT_EQ(fixture.defaults.typedObject<bool>("recordsSystemAudio"), true);
  EXPECT_EQ(fixture.opened, std::vector<std::string>{"Privacy_ScreenCapture"});
  devices->selectSystemAudio(false);
  EXPECT_EQ(fixture.opened.size(), 1u);
}

TEST(RecordingDevices, MicrophoneChoiceNeedsSoundAndPersists) {
  DevicesFixture fixture;
  auto devices = fixture.make();
  devices->refreshMicrophones();
  devices->selectMicrophone(std::string("alsa_input.usb"));
  EXPECT_EQ(devices->microphoneID(), "alsa_input.usb");
  EXPECT_EQ(fixture.defaults.string("microphoneID"), "alsa_input.usb");

  // Sound refused: the help opens, the choice and the flag follow.
  fixture.access->sound = false;
  QSignalSpy flag(devices.get(), &RecordingDevices::hasMicrophoneChanged);
  devices->selectMicrophone(std::string("alsa_input.pci"));
  EXPECT_EQ(devices->microphoneID(), "alsa_input.usb");
  EXPECT_EQ(fixture.defaults.string("microphoneID"), "alsa_input.usb");
  EXPECT_EQ(fixture.opened, std::vector<std::string>{"Privacy_Microphone"});
  EXPECT_FALSE(devices->hasMicrophone());
  EXPECT_EQ(flag.count(), 1);

  // No microphone: removed without asking.
  devices->selectMicrophone(std::nullopt);
  EXPECT_FALSE(devices->microphoneID());
  EXPECT_FALSE(fixture.defaults.object("microphoneID"));
  EXPECT_EQ(fixture.opened.size(), 1u);
}

TEST(RecordingDevices, StoredCameraThatIsMissingIsChosenAgainWhenItReturns) {
  DevicesFixture fixture;
  fixture.defaults.set("cameraID", "usb-Other-video-index0");
  auto devices = fixture.make();
  devices->refreshCameras();
  EXPECT_EQ(devices->cameras(),
            (std::vector<RecordingDevices::Camera>{{"usb-Cam_1234-video-index0", "HD Webcam"}}));
  EXPECT_FALSE(devices->cameraID());
  EXPECT_EQ(fixture.defaults.string("cameraID"), "usb-Other-video-index0");
  fixture.cameras->add({"usb-Other-video-index0", "Other Camera"}, {});
  devices->refreshCameras();
  EXPECT_EQ(devices->cameraID(), "usb-Other-video-index0");
  // Without camera access the choice is dropped for now, still stored.
  fixture.access->cameras = false;
  devices->refreshCameras();
  EXPECT_FALSE(devices->cameraID());
  EXPECT_EQ(fixture.defaults.string("cameraID"), "usb-Other-video-index0");
}

TEST(RecordingDevices, RefreshingUnchangedStateNotifiesNothing) {
  DevicesFixture fixture;
  fixture.defaults.set("microphoneID", "alsa_input.pci");
  auto devices = fixture.make();
  devices->refreshPermissions();
  devices->refreshMicrophones();
  devices->refreshCameras();
  EXPECT_EQ(devices->microphoneID(), "alsa_input.pci");
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (auto signal :
       {&RecordingDevices::hasScreenRecordingChanged, &RecordingDevices::hasInputMonitoringChanged,
        &RecordingDevices::hasMicrophoneChanged, &RecordingDevices::hasCameraChanged,
        &RecordingDevices::microphonesChanged, &RecordingDevices::microphoneIDChanged,
        &RecordingDevices::camerasChanged, &RecordingDevices::cameraIDChanged}) {
    spies.push_back(std::make_unique<QSignalSpy>(devices.get(), signal));
  }
  devices->refreshPermissions();
  devices->refreshMicrophones();
  devices->refreshCameras();
  for (const auto& spy : spies) EXPECT_EQ(spy->count(), 0);
}

TEST(RecordingDevices, SoundServerNoticesRefreshTheMicrophones) {
  DevicesFixture fixture;
  auto devices = fixture.make();
  ASSERT_TRUE(fixture.sound->inputsChanged);
  fixture.sound->inputs.push_back({"alsa_input.bt", "Headset"});
  fixture.sound->inputsChanged();
  QCoreApplication::processEvents();
  EXPECT_EQ(devices->microphones().size(), 3u);
  devices->setFollowsDeviceChanges(false);
  fixture.sound->inputs.pop_back();
  fixture.sound->inputsChanged();
  QCoreApplication::processEvents();
  EXPECT_EQ(devices->microphones().size(), 3u);
}

class DevicesOnTheController : public testing::ControllerTest {};

TEST_F(DevicesOnTheController, ControllerShowsTheDevicesAndRefreshesThroughThem) {
  DevicesFixture fixture;
  fixture.access->input = false;
  auto devices = fixture.make();
  mirrorRecordingDevices(*devices, *controller);
  EXPECT_TRUE(controller->hasScreenRecording());
  EXPECT_FALSE(controller->hasInputMonitoring());
  EXPECT_TRUE(controller->microphones().empty());

  RecordingController::Services services;
  useRecordingDevices(*devices, services);
  services.refreshDevices(*controller);
  ASSERT_EQ(controller->microphones().size(), 2u);
  EXPECT_EQ(controller->microphones()[0].name, "USB Microphone");
  EXPECT_EQ(controller->cameras().size(), 1u);

  devices->selectMicrophone(std::string("alsa_input.pci"));
  EXPECT_EQ(controller->microphoneID(), "alsa_input.pci");
  fixture.access->input = true;
  services.refreshPermissions(*controller);
  EXPECT_TRUE(controller->hasInputMonitoring());
}

}  // namespace
}  // namespace brimlet
