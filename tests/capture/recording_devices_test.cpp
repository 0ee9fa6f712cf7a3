#include "capture/recording_devices.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <condition_variable>
#include <mutex>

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

// Lets the checks and lists asked for in the background arrive.
void settle(RecordingDevices& devices) {
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !devices.isQuerying(); }, 10000));
  QCoreApplication::processEvents();
}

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
    auto devices = std::make_unique<RecordingDevices>(defaults, access, sound, cameras);
    settle(*devices);
    return devices;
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
  settle(*devices);
  devices->selectMicrophone(std::string("alsa_input.usb"));
  settle(*devices);
  EXPECT_EQ(devices->microphoneID(), "alsa_input.usb");
  EXPECT_EQ(fixture.defaults.string("microphoneID"), "alsa_input.usb");

  // Sound refused: the help opens, the choice and the flag follow.
  fixture.access->sound = false;
  QSignalSpy flag(devices.get(), &RecordingDevices::hasMicrophoneChanged);
  devices->selectMicrophone(std::string("alsa_input.pci"));
  settle(*devices);
  EXPECT_EQ(devices->microphoneID(), "alsa_input.usb");
  EXPECT_EQ(fixture.defaults.string("microphoneID"), "alsa_input.usb");
  EXPECT_EQ(fixture.opened, std::vector<std::string>{"Privacy_Microphone"});
  EXPECT_FALSE(devices->hasMicrophone());
  EXPECT_EQ(flag.count(), 1);

  // No microphone: removed without asking.
  devices->selectMicrophone(std::nullopt);
  settle(*devices);
  EXPECT_FALSE(devices->microphoneID());
  EXPECT_FALSE(fixture.defaults.object("microphoneID"));
  EXPECT_EQ(fixture.opened.size(), 1u);
}

TEST(RecordingDevices, StoredCameraThatIsMissingIsChosenAgainWhenItReturns) {
  DevicesFixture fixture;
  fixture.defaults.set("cameraID", "usb-Other-video-index0");
  auto devices = fixture.make();
  devices->refreshCameras();
  settle(*devices);
  EXPECT_EQ(devices->cameras(),
            (std::vector<RecordingDevices::Camera>{{"usb-Cam_1234-video-index0", "HD Webcam"}}));
  EXPECT_FALSE(devices->cameraID());
  EXPECT_EQ(fixture.defaults.string("cameraID"), "usb-Other-video-index0");
  fixture.cameras->add({"usb-Other-video-index0", "Other Camera"}, {});
  devices->refreshCameras();
  settle(*devices);
  EXPECT_EQ(devices->cameraID(), "usb-Other-video-index0");
  // Without camera access the choice is dropped for now, still stored.
  fixture.access->cameras = false;
  devices->refreshCameras();
  settle(*devices);
  EXPECT_FALSE(devices->cameraID());
  EXPECT_EQ(fixture.defaults.string("cameraID"), "usb-Other-video-index0");
}

TEST(RecordingDevices, RefreshingUnchangedStateNotifiesNothing) {
  DevicesFixture fixture;
  fixture.defaults.set("microphoneID", "alsa_input.pci");
  auto devices = fixture.make();
  devices->refreshPermissions();
  settle(*devices);
  devices->refreshMicrophones();
  settle(*devices);
  devices->refreshCameras();
  settle(*devices);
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
  settle(*devices);
  devices->refreshMicrophones();
  settle(*devices);
  devices->refreshCameras();
  settle(*devices);
  for (const auto& spy : spies) EXPECT_EQ(spy->count(), 0);
}

TEST(RecordingDevices, WhileFrozenListsAndChoicesStayAndWhatCameMeanwhileAppliesAfter) {
  DevicesFixture fixture;
  auto devices = fixture.make();
  devices->refreshMicrophones();
  devices->refreshCameras();
  devices->selectMicrophone(std::string("alsa_input.usb"));
  settle(*devices);
  // While idle the server's notices refresh the list.
  fixture.sound->inputs.push_back({"alsa_input.bt", "Headset"});
  fixture.sound->inputsChanged();
  QCoreApplication::processEvents();
  settle(*devices);
  ASSERT_EQ(devices->microphones().size(), 3u);
  ASSERT_EQ(devices->microphoneID(), "alsa_input.usb");

  devices->setFrozen(true);
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (auto signal : {&RecordingDevices::microphonesChanged, &RecordingDevices::microphoneIDChanged,
                      &RecordingDevices::camerasChanged, &RecordingDevices::cameraIDChanged}) {
    spies.push_back(std::make_unique<QSignalSpy>(devices.get(), signal));
  }
  // The chosen microphone is unplugged, a camera is plugged in and chosen.
  fixture.sound->inputs.erase(fixture.sound->inputs.begin());
  fixture.sound->inputsChanged();
  QCoreApplication::processEvents();
  fixture.cameras->add({"usb-Other-video-index0", "Other Camera"}, {});
  devices->refreshCameras();
  devices->selectCamera(std::string("usb-Other-video-index0"));
  settle(*devices);
  EXPECT_EQ(devices->microphones().size(), 3u);
  EXPECT_EQ(devices->microphoneID(), "alsa_input.usb");
  EXPECT_EQ(devices->cameras().size(), 1u);
  EXPECT_FALSE(devices->cameraID());
  for (const auto& spy : spies) EXPECT_EQ(spy->count(), 0);

  devices->setFrozen(false);
  settle(*devices);
  EXPECT_EQ(devices->microphones().size(), 2u);
  EXPECT_FALSE(devices->microphoneID()) << "the unplugged microphone is no longer chosen";
  EXPECT_EQ(fixture.defaults.string("microphoneID"), "alsa_input.usb");
  EXPECT_EQ(devices->cameras().size(), 2u);
  EXPECT_EQ(devices->cameraID(), "usb-Other-video-index0");
}

// A sound server that hangs (stopped, or wedged) never holds up the main
// thread: the fields keep their last state until the answer comes.
TEST(RecordingDevices, ChecksAndListsNeverWaitOnTheMainThread) {
  DevicesFixture fixture;
  auto devices = fixture.make();
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  fixture.sound->beforeAnswer = [&] {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return release; });
  };
  devices->refreshMicrophones();
  devices->refreshMicrophones();
  devices->refreshPermissions();
  EXPECT_TRUE(devices->isQuerying());
  EXPECT_TRUE(devices->microphones().empty()) << "the list is the last known one";
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  settle(*devices);
  EXPECT_EQ(devices->microphones().size(), 2u);
  fixture.sound->beforeAnswer = {};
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
  settle(*devices);
  ASSERT_EQ(controller->microphones().size(), 2u);
  EXPECT_EQ(controller->microphones()[0].name, "USB Microphone");
  EXPECT_EQ(controller->cameras().size(), 1u);

  devices->selectMicrophone(std::string("alsa_input.pci"));
  settle(*devices);
  EXPECT_EQ(controller->microphoneID(), "alsa_input.pci");
  fixture.access->input = true;
  services.refreshPermissions(*controller);
  settle(*devices);
  EXPECT_TRUE(controller->hasInputMonitoring());
}

// During a take (from the countdown to the end of its finishing) the record
// page shows the devices and the name the take started with.
TEST_F(DevicesOnTheController, ATakeKeepsItsDevicesAndNameUntilItEnds) {
  DevicesFixture fixture;
  auto devices = fixture.make();
  mirrorRecordingDevices(*devices, *controller);
  RecordingController::Services services;
  useRecordingDevices(*devices, services);
  services.refreshDevices(*controller);
  devices->selectMicrophone(std::string("alsa_input.usb"));
  settle(*devices);
  const std::string name = controller->recordingName();

  for (const RecordingState state :
       {RecordingState::countingDown(Date{}), RecordingState::recording(Date{}),
        RecordingState::stopping()}) {
    controller->setState(state);
    EXPECT_TRUE(devices->isFrozen());
    fixture.sound->inputs = {{"alsa_input.bt", "Headset"}};
    fixture.sound->inputsChanged();
    QCoreApplication::processEvents();
    devices->selectMicrophone(std::string("alsa_input.bt"));
    controller->refresh();
    controller->editRecordingName("Other name");
    settle(*devices);
    EXPECT_EQ(controller->microphones().size(), 2u);
    EXPECT_EQ(controller->microphoneID(), "alsa_input.usb");
    EXPECT_EQ(controller->recordingName(), name);
  }

  controller->setState(RecordingState::idle());
  settle(*devices);
  ASSERT_EQ(controller->microphones().size(), 1u);
  EXPECT_EQ(controller->microphones()[0].name, "Headset");
  EXPECT_EQ(controller->microphoneID(), "alsa_input.bt") << "the choice made meanwhile applies";
}

}  // namespace
}  // namespace brimlet
