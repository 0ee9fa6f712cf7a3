#include "settings/recording_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include "capture/fake_audio_server.h"
#include "capture/privacy_settings.h"
#include "capture/recording_controller.h"
#include "capture/recording_devices.h"
#include "capture/recording_devices_binding.h"
#include "capture/take_recorders_fake.h"
#include "platform/camera/fake_camera.h"
#include "settings_fixture.h"

namespace brimlet {
namespace {

struct Access final : platform::CaptureAccess {
  bool canCaptureScreen() override { return true; }
  bool canListenToInput() override { return true; }
  bool canRecordSound() override { return sound; }
  bool canUseCameras() override { return true; }
  bool sound = true;
};

struct RecordingFixture : testing::SettingsFixture {
  RecordingFixture() {
    setPrivacySettingsPresenter([](const std::string&) {});
    RecordingController::Services services;
    services.recorders = std::make_shared<testing::FakeTakeRecorders>();
    services.looks = &looks;
    controller = std::make_unique<RecordingController>(settings, std::move(services));
    mirrorRecordingDevices(devices, *controller);
  }
  ~RecordingFixture() { setPrivacySettingsPresenter({}); }

  std::shared_ptr<Access> access = std::make_shared<Access>();
  std::shared_ptr<testing::FakeAudioServer> sound = std::make_shared<testing::FakeAudioServer>();
  std::shared_ptr<platform::FakeCameraSystem> cameras =
      std::make_shared<platform::FakeCameraSystem>();
  RecordingDevices devices{defaults, access, sound, cameras};
  std::unique_ptr<RecordingController> controller;
};

// Lets the checks and lists asked for in the background arrive.
void settle(RecordingDevices& devices) {
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !devices.isQuerying(); }, 10000));
  QCoreApplication::processEvents();
}

QStringList items(const QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  return texts;
}

TEST(RecordingPage, DevicePickersOfferNoneAndFollowTheController) {
  RecordingFixture f;
  RecordingPage page(f.settings, *f.controller, f.devices);
  EXPECT_EQ(items(page.microphonePicker()), QStringList{"None"});
  EXPECT_EQ(items(page.cameraPicker()), QStringList{"None"});

  f.sound->inputs = {{"alsa_input.usb", "USB Microphone"}};
  f.devices.refreshMicrophones();
  settle(f.devices);
  EXPECT_EQ(items(page.microphonePicker()), (QStringList{"None", "USB Microphone"}));
  page.microphonePicker()->setCurrentIndex(1);
  emit page.microphonePicker()->activated(1);
  settle(f.devices);
  EXPECT_EQ(f.controller->microphoneID(), "alsa_input.usb");
  EXPECT_EQ(page.microphonePicker()->currentIndex(), 1);

  // Without sound access a pick is refused: the picker goes back to the
  // choice the controller keeps.
  page.microphonePicker()->setCurrentIndex(0);
  emit page.microphonePicker()->activated(0);
  settle(f.devices);
  EXPECT_FALSE(f.controller->microphoneID().has_value());
  f.access->sound = false;
  page.microphonePicker()->setCurrentIndex(1);
  emit page.microphonePicker()->activated(1);
  settle(f.devices);
  EXPECT_FALSE(f.controller->microphoneID().has_value());
  EXPECT_EQ(page.microphonePicker()->currentIndex(), 0);
}

TEST(RecordingPage, DevicesOnlyWhileIdleOptionsAlways) {
  RecordingFixture f;
  RecordingPage page(f.settings, *f.controller, f.devices);
  EXPECT_TRUE(page.devicesSection()->isEnabled());
  f.controller->setState(RecordingState::starting());
  EXPECT_FALSE(page.devicesSection()->isEnabled());
  EXPECT_FALSE(page.microphonePicker()->isEnabledTo(&page));
  EXPECT_TRUE(page.livePreviewToggle()->isEnabledTo(&page));
  EXPECT_TRUE(page.countdownSegments()->button(3)->isEnabledTo(&page));
  f.controller->setState(RecordingState::idle());
  EXPECT_TRUE(page.devicesSection()->isEnabled());
}

TEST(RecordingPage, CountdownSegmentsAndOptionsStoreTheirValues) {
  RecordingFixture f;
  RecordingPage page(f.settings, *f.controller, f.devices);
  for (int seconds : {3, 5, 0}) {
    QAbstractButton* segment = page.countdownSegments()->button(seconds);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->text(), countdownText(seconds));
    segment->click();
    EXPECT_EQ(f.defaults.typedObject<std::int64_t>("countdown"), seconds);
  }
  EXPECT_EQ(countdownText(0), "Off");
  EXPECT_EQ(countdownText(3), "3 s");
  EXPECT_EQ(countdownText(5), "5 s");

  page.livePreviewToggle()->click();
  EXPECT_FALSE(f.settings.showsLivePreview());
  page.hidesWindowToggle()->click();
  EXPECT_FALSE(f.settings.hidesMainWindowWhileRecording());
  f.settings.setShowsRecordingPanel(false);
  EXPECT_FALSE(page.floatingControlsToggle()->isChecked());
}

}  // namespace
}  // namespace brimlet
