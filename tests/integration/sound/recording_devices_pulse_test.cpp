#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdlib>

#include "capture/recording_devices.h"
#include "platform/camera/fake_camera.h"
#include "sound_server_tools.h"
#include "support/event_loop_wait.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

bool listed(const RecordingDevices& devices, const std::string& id) {
  const auto& list = devices.microphones();
  return std::any_of(list.begin(), list.end(), [&](const auto& device) { return device.id == id; });
}

// Lets queued refreshes run until `done` holds; false after 5 s.
template <class Done>
bool waitFor(Done done) {
  return testing::runEventLoopUntil(done, 5);
}

class RecordingDevicesPulse : public ::testing::Test {
 protected:
  void SetUp() override {
    sound = platform::makePulseAudioServer();
    if (!sound->isReachable()) {
      GTEST_FAIL() << "the PulseAudio daemon of the test run does not answer "
                      "(run the integration tests through scripts/test)";
    }
    access = platform::makeDesktopCaptureAccess(sound, cameras);
  }

  testing::TempDir dir;
  platform::JsonFileDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<platform::AudioServer> sound;
  std::shared_ptr<platform::FakeCameraSystem> cameras =
      std::make_shared<platform::FakeCameraSystem>();
  std::shared_ptr<platform::CaptureAccess> access;
};

TEST_F(RecordingDevicesPulse, PermissionsReadFromTheSessionsServices) {
  EXPECT_TRUE(access->canRecordSound());
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  // Xvfb turns away some of many connections made in quick succession; a
  // desktop that cannot be reached at all fails every attempt.
  auto eventually = [](auto check) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (check()) return true;
    }
    return false;
  };
  EXPECT_TRUE(eventually([&] { return access->canCaptureScreen(); }));
  EXPECT_TRUE(eventually([&] { return access->canListenToInput(); }));
}

TEST_F(RecordingDevicesPulse, MicrophonesLeaveMonitorsOutAndFollowTheServer) {
  defaults.set("microphoneID", "brimlet_replugged");
  RecordingDevices devices(defaults, access, sound, cameras);
  devices.refreshMicrophones();
  // The list is asked for on a worker.
  ASSERT_TRUE(waitFor([&] { return !devices.isQuerying(); }));
  EXPECT_TRUE(listed(devices, "brimlet_microphone"));
  EXPECT_TRUE(listed(devices, "brimlet_sine"));
  for (const auto& device : devices.microphones()) {
    EXPECT_EQ(device.id.find(".monitor"), std::string::npos) << device.id;
    EXPECT_FALSE(device.name.empty());
  }
  EXPECT_FALSE(devices.microphoneID());

  for (int plug = 0; plug < 2; ++plug) {
    const std::optional<std::string> module = testing::loadSineSource("brimlet_replugged");
    ASSERT_TRUE(module);
    EXPECT_TRUE(waitFor([&] { return devices.microphoneID() == "brimlet_replugged"; }))
        << "the stored microphone was not chosen again";
    testing::unloadModule(*module);
    EXPECT_TRUE(waitFor([&] { return !listed(devices, "brimlet_replugged"); }));
    EXPECT_FALSE(devices.microphoneID());
    EXPECT_EQ(defaults.string("microphoneID"), "brimlet_replugged");
  }
}

}  // namespace
}  // namespace brimlet
