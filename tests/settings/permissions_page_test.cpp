#include "settings/permissions_page.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>

#include "capture/privacy_settings.h"
#include "capture/recording_controller.h"
#include "capture/take_recorders_fake.h"
#include "settings_fixture.h"

namespace brimlet {
namespace {

using testing::SettingsFixture;

struct PermissionsFixture : SettingsFixture {
  PermissionsFixture() {
    RecordingController::Services services;
    services.recorders = std::make_shared<testing::FakeTakeRecorders>();
    services.looks = &looks;
    controller = std::make_unique<RecordingController>(settings, std::move(services));
    controller->setHasScreenRecording(false);
    controller->setHasInputMonitoring(false);
    controller->setHasMicrophone(false);
    controller->setHasCamera(false);
    setPrivacySettingsPresenter([this](const std::string& anchor) { opened.push_back(anchor); });
  }
  ~PermissionsFixture() { setPrivacySettingsPresenter({}); }

  std::unique_ptr<RecordingController> controller;
  std::vector<std::string> opened;
};

TEST(PermissionsPage, RowsFollowTheControllersFlags) {
  PermissionsFixture f;
  PermissionsPage page(*f.controller, [] { return true; });
  ASSERT_EQ(page.rows().size(), 4u);
  for (const auto& row : page.rows()) {
    EXPECT_EQ(row.status->text(), "Missing");
    EXPECT_FALSE(row.allow->isHidden());
  }
  f.controller->setHasScreenRecording(true);
  f.controller->setHasInputMonitoring(true);
  f.controller->setHasMicrophone(true);
  f.controller->setHasCamera(true);
  for (const auto& row : page.rows()) {
    EXPECT_EQ(row.status->text(), "Allowed");
    EXPECT_TRUE(row.allow->isHidden());
  }
  f.controller->setHasCamera(false);
  EXPECT_EQ(page.rows()[3].status->text(), "Missing");
  EXPECT_EQ(page.rows()[2].status->text(), "Allowed");
}

TEST(PermissionsPage, AMachineWithoutACameraHasNothingToAllow) {
  PermissionsFixture f;
  bool devices = false;
  PermissionsPage page(*f.controller, [&] { return devices; });
  EXPECT_EQ(page.rows()[3].status->text(), "No camera found");
  EXPECT_TRUE(page.rows()[3].allow->isHidden());
  EXPECT_EQ(page.rows()[2].status->text(), "Missing") << "only the camera row";
  EXPECT_FALSE(page.rows()[2].allow->isHidden());

  // A camera plugged in, but refused, is missing; once usable, allowed.
  devices = true;
  f.controller->setHasCamera(true);
  f.controller->setHasCamera(false);
  EXPECT_EQ(page.rows()[3].status->text(), "Missing");
  EXPECT_FALSE(page.rows()[3].allow->isHidden());
  f.controller->setHasCamera(true);
  EXPECT_EQ(page.rows()[3].status->text(), "Allowed");
}

TEST(PermissionsPage, AllowOpensTheHelpOfThatPermission) {
  PermissionsFixture f;
  PermissionsPage page(*f.controller, [] { return true; });
  for (const auto& row : page.rows()) row.allow->click();
  EXPECT_EQ(f.opened, (std::vector<std::string>{"Privacy_ScreenCapture", "Privacy_ListenEvent",
                                                "Privacy_Microphone", "Privacy_Camera"}));
}

}  // namespace
}  // namespace brimlet
